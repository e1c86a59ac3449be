#!/usr/bin/env bash
# Installs what the build and the tests need, then builds and runs the whole
# test suite twice: a normal build and an AddressSanitizer +
# UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Both suites run even when the first has failures; the exit status says
# whether either had any.
failed=()
for flavour in normal sanitize; do
  echo "== $flavour build"
  bash scripts/build.sh "$flavour"
  dir=build; [ "$flavour" = sanitize ] && dir=build-sanitize
  echo "== $flavour tests"
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 300 || failed+=("$flavour")
done
if ((${#failed[@]})); then
  echo "== tests failed in the ${failed[*]} build" >&2
  exit 1
fi
