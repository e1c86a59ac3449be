#!/usr/bin/env bash
# Configures and builds one flavour of the project.
# Usage: scripts/build.sh [normal|sanitize]   (build folder: build/ or build-sanitize/)
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${1:-normal}
case "$flavour" in
  normal)   dir=build;          extra=() ;;
  sanitize) dir=build-sanitize; extra=(-DKORVA_SANITIZE=ON) ;;
  *) echo "usage: $0 [normal|sanitize]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja -DKORVA_WERROR=ON "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
