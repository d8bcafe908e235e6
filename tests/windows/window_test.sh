#!/usr/bin/env bash
# The window for Windows, under Wine on the offscreen platform: started with the demo device, it
# comes up to its main window and quits cleanly, saying nothing.
#   window_test.sh QT_PREFIX WINEPREFIX tarnivolator.exe
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
wine_environment "$1" "$2"
program="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export WINEQT_QPA_PLATFORM=offscreen

status=0
run_windows window "$program" --demo --quit-when-shown || status=$?
[[ $status == 0 ]] || fail "the window ended with status $status: $(cat window.err)"
# Wine's own notes (a GnuTLS line) are not the program's: only the program's words count.
if grep -q '^tarnivolator:' window.err; then
  fail "the program said: $(grep '^tarnivolator:' window.err)"
fi
finish
