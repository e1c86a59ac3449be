#!/usr/bin/env bash
# Installs the Debian packages a command needs, only those that are missing:
# always the build set, and each set or package named.
# Usage: scripts/setup.sh [SET|PACKAGE...]
#   build  configure and build the libraries and programs (CMake finds Python 3 and ICU 72;
#          Python runs the table generators)
#   test   the build set, GoogleTest, Chromium for the page test, valgrind for the
#          test that no UTF-8 sort key reads past its text, and clang-format for
#          the layout check
#   fuzz   the build set, clang and libFuzzer's runtime (libclang-rt-14-dev)
#   bench  the build set, ICU's uconv and GNU time (bench/recoder-vs-iconv.sh),
#          pkg-config, through which CMake finds the benchmarks' libraries, and the
#          German, French, Spanish, Italian and English word lists
#          (bench/icu-collation-vs-icu.sh)
# Other words are package names (bench/ini-vs-inih.sh adds libinih-dev).
# The build and test sets come without the packages theirs only recommend
# (Chromium's printing, sound, desktop and network services): the build and
# every test run without them. The other sets keep what their tools recommend
# (clang's symbolizer among them).
set -euo pipefail

lean=(g++ cmake ninja-build python3 libicu-dev)  # the build set
full=()
for word in "$@"; do
  case "$word" in
    build) ;;
    test)  lean+=(libgtest-dev chromium valgrind clang-format) ;;
    fuzz)  full+=(clang libclang-rt-14-dev) ;;
    bench) full+=(icu-devtools time pkg-config wngerman wfrench wspanish witalian wamerican) ;;
    *)     full+=("$word") ;;
  esac
done

# The packages of the arguments that are not installed, one a line.
missing() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$package"
    fi
  done
}
mapfile -t missing_lean < <(missing "${lean[@]}")
mapfile -t missing_full < <(missing "${full[@]}")

if ((${#missing_lean[@]} + ${#missing_full[@]})); then
  all_missing=("${missing_lean[@]}" "${missing_full[@]}")
  echo "setup: installing ${all_missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  install=(env DEBIAN_FRONTEND=noninteractive apt-get install -y -q)
  "${sudo_cmd[@]}" apt-get update -q
  if ((${#missing_lean[@]})); then
    "${sudo_cmd[@]}" "${install[@]}" --no-install-recommends "${missing_lean[@]}"
  fi
  if ((${#missing_full[@]})); then
    "${sudo_cmd[@]}" "${install[@]}" "${missing_full[@]}"
  fi
fi
