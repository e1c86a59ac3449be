#!/usr/bin/env bash
# Builds and runs the ICU collation benchmark (bench/icu_collation_vs_icu.cpp)
# against this build tree's ICU build: UTCollation against ICU 72 called
# directly on the same texts and collator, the median times of each side and
# their ratios, and whether both sides order every pair and key every text alike.
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: bench/icu-collation-vs-icu.sh [build_dir] [pairs]
  build_dir  the CMake build folder, configured (default build)
  pairs      pairs of texts per round (default 1000000)
USAGE
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  -*) echo "icu-collation-vs-icu: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
(( $# <= 2 )) || { echo "icu-collation-vs-icu: too many arguments" >&2; usage >&2; exit 2; }
[[ ${2:-1} =~ ^[1-9][0-9]*$ ]] || { echo "icu-collation-vs-icu: pairs must be a whole number, not '$2'" >&2; usage >&2; exit 2; }
cd "$(dirname "$0")/.."

build=${1:-build}
pairs=${2:-1000000}
cmake --build "$build" -j "$(nproc)" --target icu_collation_vs_icu qxicu17_r
KORVA17="$(realpath "$build/bin")" exec "$build/bin/icu_collation_vs_icu" "$pairs"
