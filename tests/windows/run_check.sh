#!/bin/sh
# The Windows build and its checks under Wine.
# usage: run_check.sh <wine launcher> <wine prefix> <windows build dir> <work dir> <check> [source dir]
#   build      configure and build the preset "windows-platform", ready the Wine prefix
#   store_key  the DPAPI store key provider: one key, made once, kept only in protected form
#   installer  the update installer hand-off: only the file with the verified digest is taken, it
#              cannot be written while it waits, and it starts when the program ends
# A check exits 77 (skipped) when Wine cannot start programs here.
set -u
wine=$1 prefix=$2 build=$3 work=$4 check=$5
unusable="$prefix.unusable"
# No Mono or Gecko installers in the prefix; no window.
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

case "$check" in
build)
  cd "$6" || exit 1
  cmake --preset windows-platform >"$work/windows-configure.log" 2>&1 || { cat "$work/windows-configure.log"; exit 1; }
  cmake --build --preset windows-platform -j2 || exit 1
  # The prefix is made once per build folder (its first start takes a while) and reused.
  rm -f "$unusable"
  if [ ! -d "$prefix" ]; then
    "$wine" wineboot -i >"$work/wineboot.log" 2>&1
  fi
  if ! "$wine" hostname >"$work/wine-start.log" 2>&1; then
    echo "Wine cannot start a program here ($wine, prefix $prefix):" >"$unusable"
    tail -5 "$work/wine-start.log" >>"$unusable"
    cat "$unusable"
  fi
  exit 0
  ;;
esac

if [ -f "$unusable" ]; then
  cat "$unusable"
  exit 77
fi

case "$check" in
store_key)
  folder="$work/store-key"
  rm -rf "$folder"
  mkdir -p "$folder"
  exec "$wine" "$build/store_key_check.exe" "Z:$folder"
  ;;
installer)
  folder="$work/installer"
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$build/marker_installer.exe" "$folder/" || exit 1
  digest=$(sha256sum "$folder/marker_installer.exe" | cut -d' ' -f1)
  "$wine" "$build/installer_handoff.exe" "Z:$folder/marker_installer.exe" "$digest" || exit 1
  # The installer is started detached as the program exits: wait for what it leaves.
  i=0
  while [ ! -s "$folder/installed.marker" ] && [ $i -lt 600 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  marker=$(cat "$folder/installed.marker" 2>/dev/null)
  echo "installer started with: '$marker'"
  [ "$marker" = "/SILENT" ]
  ;;
*)
  echo "unknown check $check" >&2
  exit 2
  ;;
esac
