#!/usr/bin/env bash
# Sets everything up, builds the project, shows what was built, and converts the
# bundled Latin-1 sample with recoder (to UTF-8 and to UTF-16LE), comparing the
# results with glibc iconv when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh normal
echo "Built:"
find build -maxdepth 2 \( -name '*.a' -o -name '*.so' -o -path 'build/bin/*' -o -path 'build/tests/*' \) -type f -printf '  %p\n' | sort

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
  iconv -f ISO-8859-1 -t UTF-8 "$sample" | cmp -s - "$out/sample-utf8.txt" && echo "  UTF-8 output matches iconv"
  iconv -f ISO-8859-1 -t UTF-16LE "$sample" | cmp -s - "$out/sample-utf16le.txt" && echo "  UTF-16LE output matches iconv"
fi
echo
cat "$out/sample-utf8.txt"
