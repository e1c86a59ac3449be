#!/usr/bin/env bash
# The INI file object's costs on generated files: open + list_sections against
# one parse of a 10,000-section file, the bytes a second list_sections reads,
# and one write_section as the file grows (see bench/ini_file_object.cpp).
# Builds in build/ unless BUILD_DIR says otherwise.
# Usage: bench/ini-file-object.sh [runs]   (default 7, at least 3)
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null
cmake --build "$dir" -j "${BENCH_BUILD_JOBS:-3}" --target ini_file_object
"$dir/bin/ini_file_object" "${1:-7}"
