#!/usr/bin/env bash
# Times our INI parse building sections against inih (Debian's libinih-dev, a
# benchmark-only dependency, installed here when missing) on the same
# generated 20 MB text, and the MB/s of the INI envelope both ways. The
# program alternates the two parsers and prints medians (see
# bench/ini_vs_inih.cpp). Builds in build/ unless BUILD_DIR says otherwise.
# Usage: bench/ini-vs-inih.sh [runs]   (default 7, at least 3)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh bench libinih-dev

dir=${BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null
cmake --build "$dir" -j "${BENCH_BUILD_JOBS:-4}" --target ini_vs_inih
"$dir/bin/ini_vs_inih" "${1:-7}"
