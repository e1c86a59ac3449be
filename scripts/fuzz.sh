#!/usr/bin/env bash
# Runs one libFuzzer target of fuzz/ for a number of seconds on a copy of its
# checked-in corpus, in a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer (build folder build-fuzz/). New inputs and any
# crash files go into a scratch folder under build-fuzz/runs/, never into
# fuzz/corpus. Extra arguments go to libFuzzer (for instance -jobs=4 or
# -ignore_crashes=1 -fork=1).
# Usage: scripts/fuzz.sh TARGET SECONDS [LIBFUZZER_OPTION...]
#        scripts/fuzz.sh list
set -euo pipefail
cd "$(dirname "$0")/.."

targets() { for file in fuzz/*_fuzzer.cpp; do basename "$file" _fuzzer.cpp; done; }

usage() {
  echo "usage: $0 TARGET SECONDS [LIBFUZZER_OPTION...]   or   $0 list" >&2
  echo "targets: $(targets | tr '\n' ' ')" >&2
  exit 2
}

[ $# -ge 1 ] || usage
if [ "$1" = list ]; then targets; exit 0; fi
[ $# -ge 2 ] || usage
target=$1
seconds=$2
shift 2
[ -f "fuzz/${target}_fuzzer.cpp" ] || { echo "fuzz: no target '$target'" >&2; usage; }
[[ "$seconds" =~ ^[0-9]+$ ]] || usage

# libFuzzer's runtime comes with Debian's clang in libclang-rt-14-dev.
bash scripts/setup.sh fuzz

dir=build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
flags+=" -fno-omit-frame-pointer -g"
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVA_TESTS=OFF -DKORVA_FUZZ=ON -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1" \
  "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build "$dir" -j "${FUZZ_BUILD_JOBS:-4}" --target "${target}_fuzzer"

run="$dir/runs/$target-$(date -u +%Y%m%d-%H%M%S)-$$"
mkdir -p "$run/corpus" "$run/crashes"
cp fuzz/corpus/"$target"/* "$run/corpus/"

export KORVA17="$PWD/$dir/bin"  # the converter target loads the ICU build from here
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "fuzz: running $target for $seconds s; new inputs in $run/corpus"
status=0
"$dir/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
  -artifact_prefix="$run/crashes/" "$@" "$run/corpus" 2>&1 | tee "$run/fuzz.log" || status=$?

# The final statistics, or else (fork mode prints none) the last progress line's count.
executions=$(awk '/stat::number_of_executed_units:/ { sum += $2; seen = 1 }
                  /^#[0-9]+/ { last = substr($1, 2) + 0 }
                  END { print seen ? sum : last }' "$run/fuzz.log")
echo "fuzz: $target: ${executions:-unknown} executions in $seconds s (log $run/fuzz.log)"
crashes=$(find "$run/crashes" -type f | sort)
if [ -n "$crashes" ]; then
  echo "fuzz: $target: failing inputs:"
  echo "$crashes" | sed 's/^/  /'
  echo "fuzz: replay one with KORVA17=$KORVA17 $dir/fuzz/${target}_fuzzer FILE"
  exit 1
fi
exit "$status"
