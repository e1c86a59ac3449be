#!/usr/bin/env bash
# The INI file object's costs on generated files: open + list_sections against
# one parse of a 10,000-section file, the bytes a second list_sections reads,
# one write_section replacing the first, a middle and the last section as the
# file grows, beside a synced overwrite, the cost of each way of removing the
# journal, and the journal's checksum beside the one it replaced (see
# bench/ini_file_object.cpp).
# Builds in build/ unless BUILD_DIR says otherwise, with one job per core.
set -euo pipefail

usage="Usage: bench/ini-file-object.sh [runs]   (default 7, at least 3)"
if [[ ${1:-} == --help || ${1:-} == -h ]]; then
    echo "$usage"
    exit 0
fi
cd "$(dirname "$0")/.."

dir=${BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null
cmake --build "$dir" -j "$(nproc)" --target ini_file_object
"$dir/bin/ini_file_object" "${1:-7}"
