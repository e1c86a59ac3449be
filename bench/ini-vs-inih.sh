#!/usr/bin/env bash
# Times our INI parse building sections against inih (Debian's libinih-dev, a
# benchmark-only dependency, installed here when missing) on the same
# generated 20 MB text, and the MB/s of the INI envelope both ways. The
# program alternates the two parsers and prints medians (see
# bench/ini_vs_inih.cpp). Builds with every core of the machine, in build/
# unless BUILD_DIR says otherwise.
# Usage: bench/ini-vs-inih.sh [runs]   (default 7, at least 3)
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: bench/ini-vs-inih.sh [runs]
  runs  parses of each parser, and envelope rounds, at least 3 (default 7)
Installs libinih-dev and the bench set when missing (scripts/setup.sh), builds
the benchmark in build/ (or $BUILD_DIR) and runs it.
USAGE
}
# The usage on standard error and status 2, after the reason.
bad_usage() {
  echo "ini-vs-inih: $1" >&2
  usage >&2
  exit 2
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  -*) bad_usage "unknown option '$1'" ;;
esac
(( $# <= 1 )) || bad_usage "too many arguments"
[[ ${1:-7} =~ ^[0-9]+$ ]] && (( 10#${1:-7} >= 3 )) || bad_usage "runs must be a number, at least 3, not '$1'"

cd "$(dirname "$0")/.."
bash scripts/setup.sh bench libinih-dev

dir=${BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null
cmake --build "$dir" -j "$(nproc)" --target ini_vs_inih
"$dir/bin/ini_vs_inih" "${1:-7}"
