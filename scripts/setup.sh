#!/usr/bin/env bash
# Installs the Debian packages a command needs, only those that are missing:
# always the build set, and each set or package named.
# Usage: scripts/setup.sh [SET|PACKAGE...]
#   build  configure and build the libraries and programs (CMake finds Python 3 and ICU 72;
#          Python runs the table generators)
#   test   the build set, GoogleTest, and Chromium for the page test
#   fuzz   the build set, clang and libFuzzer's runtime (libclang-rt-14-dev)
#   bench  the build set, ICU's uconv and GNU time (bench/recoder-vs-iconv.sh), and
#          pkg-config, through which CMake finds the benchmarks' libraries
# Other words are package names (bench/ini-vs-inih.sh adds libinih-dev).
set -euo pipefail

packages=(g++ cmake ninja-build python3 libicu-dev)  # the build set
for word in "$@"; do
  case "$word" in
    build) ;;
    test)  packages+=(libgtest-dev chromium) ;;
    fuzz)  packages+=(clang libclang-rt-14-dev) ;;
    bench) packages+=(icu-devtools time pkg-config) ;;
    *)     packages+=("$word") ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi
