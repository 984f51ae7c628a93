#!/bin/sh
# Cross-compiles the Windows store key provider with a small driver and runs it under Wine.
# usage: run_store_key_check.sh <c++ cross compiler> <wine launcher> <source dir> <work dir>
set -eu
cxx=$1 wine=$2 src=$3 work=$4
# The Wine prefix takes most of a minute to make: it is kept between runs.
mkdir -p "$work"
rm -f "$work/store_key_check.exe"
"$cxx" -std=c++20 -Wall -Wextra -Werror -static -I"$src/src" \
  "$src/tests/services/windows/store_key_check.cpp" \
  "$src/src/services/platform/windows/dpapi_store_key_provider.cpp" \
  -lcrypt32 -lbcrypt -o "$work/store_key_check.exe"
# No Mono or Gecko installers in the prefix; every run starts without a key.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX/drive_c/users/Public/brisqa-store-key-check"
"$wine" "$work/store_key_check.exe" 'C:\users\Public\brisqa-store-key-check'
