#!/usr/bin/env bash
# Builds and runs the ICU collation benchmark (bench/icu_collation_vs_icu.cpp)
# against this build tree's ICU build: UTCollation against ICU 72 called
# directly on the same texts and collator, first on real words from Debian's
# word lists (scripts/setup.sh bench installs them), then on random code
# points; for each, the median times of each side and their ratios, and
# whether both sides order every pair and key every text alike.
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: bench/icu-collation-vs-icu.sh [build_dir] [word_pairs] [random_pairs]
  build_dir     the CMake build folder, configured (default build)
  word_pairs    pairs of real words per round (default 200000)
  random_pairs  pairs of random code point texts per round (default 1000000)
USAGE
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  -*) echo "icu-collation-vs-icu: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
(( $# <= 3 )) || { echo "icu-collation-vs-icu: too many arguments" >&2; usage >&2; exit 2; }
for count in "${2:-1}" "${3:-1}"; do
  [[ $count =~ ^[1-9][0-9]*$ ]] ||
    { echo "icu-collation-vs-icu: pairs must be a whole number, not '$count'" >&2; usage >&2; exit 2; }
done
cd "$(dirname "$0")/.."

word_lists=()
for list in ngerman french spanish italian american-english; do
  [[ -r /usr/share/dict/$list ]] && word_lists+=("/usr/share/dict/$list")
done
(( ${#word_lists[@]} )) ||
  { echo "icu-collation-vs-icu: no word list in /usr/share/dict: run scripts/setup.sh bench" >&2; exit 2; }

build=${1:-build}
cmake --build "$build" -j "$(nproc)" --target icu_collation_vs_icu qxicu17_r
KORVA17="$(realpath "$build/bin")" exec "$build/bin/icu_collation_vs_icu" "${2:-200000}" "${3:-1000000}" \
  "${word_lists[@]}"
