#!/usr/bin/env bash
# Sets everything up, builds recoder and the libraries it loads (not the tests),
# shows what was built, and converts the bundled Latin-1 sample with recoder (to
# UTF-8 and to UTF-16LE), comparing the results with glibc iconv when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
# recoder links the tasks library and loads the ICU build at run time.
bash scripts/build.sh normal recoder qxtasks17_r qxicu17_r
echo "Built: $(ls build/bin | tr '\n' ' ')"

sample=samples/sample-latin1.txt
out=build/sample-output
mkdir -p "$out"
echo
echo "Converting $sample:"
build/bin/recoder -s ISO_8859-1:1987 -t UTF-8 "$sample" "$out/sample-utf8.txt"
build/bin/recoder -s ISO_8859-1:1987 -t UTF-16LE "$sample" "$out/sample-utf16le.txt"
echo "  $out/sample-utf8.txt ($(wc -c <"$out/sample-utf8.txt") bytes)"
echo "  $out/sample-utf16le.txt ($(wc -c <"$out/sample-utf16le.txt") bytes)"
if command -v iconv >/dev/null; then
  for target in UTF-8 UTF-16LE; do
    file="$out/sample-$(echo "$target" | tr 'A-Z' 'a-z' | tr -d '-').txt"
    if iconv -f ISO-8859-1 -t "$target" "$sample" | cmp -s - "$file"; then
      echo "  $target output matches iconv"
    else
      echo "  $target output differs from iconv" >&2
      exit 1
    fi
  done
fi
echo
cat "$out/sample-utf8.txt"
