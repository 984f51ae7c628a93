#!/bin/sh
# check_layers.sh <cmake> <build folder>: the core probe builds; the probe that includes a UI
# header from the core fails, and fails because that header is not on the core's include path.
cmake=$1 build=$2
if ! "$cmake" --build "$build" --target layering_core_probe; then
  echo "FAIL: a core file cannot reach the core's own headers"
  exit 1
fi
out=$("$cmake" --build "$build" --target layering_core_to_ui_probe 2>&1)
status=$?
echo "$out"
if [ $status -eq 0 ]; then
  echo "FAIL: a core file compiled with a UI header included"
  exit 1
fi
# g++ and clang word it differently.
if ! echo "$out" | grep -Eq "widgets/message_dialog.h: No such file|'widgets/message_dialog.h' file not found"; then
  echo "FAIL: the probe failed for another reason than the missing UI header"
  exit 1
fi
echo "OK: the core reaches its own headers and no UI header"
