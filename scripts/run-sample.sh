#!/usr/bin/env bash
# Installs what the build needs (not the tests' GoogleTest and Chromium), builds
# recoder, pagegen and the libraries they load (not the tests), shows what was
# built, converts the bundled Latin-1 sample with recoder (to UTF-8 and to
# UTF-16LE), comparing the results with glibc iconv when it is installed, then
# runs pagegen on a small sample installation tree it builds and shows the
# installed.ini and the start of the English page it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh build
# Both programs link the tasks library; recoder loads the ICU build at run time.
KORVA_TESTS=OFF bash scripts/build.sh normal recoder pagegen qxtasks17_r qxicu17_r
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

# A sample installation: the 32-bit server and a 64-bit tool, stood in for by
# built binaries (their version records read 17.0.11.7254), and the English
# documentation with its version line.
install="$(pwd)/build/sample-install"
rm -rf "$install"
mkdir -p "$install/lib32" "$install/bin64" "$install/documentation/en"
cp build/bin/libqxtasks17_r.so "$install/lib32/libqxserv17_r.so"
cp build/bin/recoder "$install/bin64/qxisql"
printf 'version=17.0.11.48\r\n' >"$install/documentation/en/version.txt"
echo
echo "Running pagegen on $install:"
build/bin/pagegen "$install"
echo
echo "== $install/installed.ini"
cat "$install/installed.ini"
echo "== $install/support/en/updchk.html (first 40 lines)"
head -n 40 "$install/support/en/updchk.html"
