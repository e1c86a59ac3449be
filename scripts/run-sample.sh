#!/usr/bin/env bash
# Sets everything up, builds the project and shows what was built.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh normal
echo "Built:"
find build -maxdepth 2 \( -name '*.a' -o -name '*.so' -o -path 'build/bin/*' -o -path 'build/tests/*' \) -type f -printf '  %p\n' | sort
