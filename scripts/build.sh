#!/usr/bin/env bash
# Configures and builds one flavour of the project: everything, or only the targets named.
# Usage: scripts/build.sh [normal|sanitize] [target...]   (build folder: build/ or build-sanitize/)
# KORVA_TESTS=OFF in the environment leaves the tests out, and with them GoogleTest.
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${1:-normal}
targets=("${@:2}")
# Optimised without debug information, and the sanitizer flavour at -O1 with line
# tables only: the two keep the whole suite quick to build on a small machine.
case "$flavour" in
  normal)   dir=build;          extra=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG") ;;
  sanitize) dir=build-sanitize; extra=(-DKORVA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1") ;;
  *) echo "usage: $0 [normal|sanitize]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja -DKORVA_WERROR=ON "-DKORVA_TESTS=${KORVA_TESTS:-ON}" "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" ${targets[@]:+--target "${targets[@]}"}
