#!/usr/bin/env bash
# Runs the ICU collation benchmark (bench/icu_collation_vs_icu.cpp) against
# this build tree's ICU build: UTCollation against ICU 72 called directly on
# the same texts and collator, both times and the ratio.
#
# Usage: bench/icu-collation-vs-icu.sh [build_dir] [pairs]
#   build_dir  the CMake build folder (default build)
#   pairs      pairs of texts per round (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
pairs=${2:-1000000}
program="$build/bin/icu_collation_vs_icu"
[ -x "$program" ] || { echo "missing: $program (build the target icu_collation_vs_icu)" >&2; exit 2; }
KORVA17="$(realpath "$build/bin")" exec "$program" "$pairs"
