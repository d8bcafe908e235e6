#!/usr/bin/env bash
# The Windows setup under Wine, on a Windows that has never seen the program: a silent install
# puts the program into Program Files with its Start menu entry and its Apps & features entry;
# the installed programs start (with nothing but what the setup installed) and keep the user's
# files in the user's data folder; a silent uninstall leaves nothing of the install behind.
#   setup_test.sh SETUP.exe
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
setup="$(realpath "$1")"
work="$(mktemp -d)"
trap '"$WINESERVER" -k 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
# No Qt folder on WINEPATH: the installed folder must hold every DLL and plugin itself.
wine_environment /nonexistent "$work/wine"
unset WINEPATH WINEQT_PLUGIN_PATH
export WINEQT_QPA_PLATFORM=offscreen

drive="$WINEPREFIX/drive_c"
installed="$drive/Program Files/Tarnivolator"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Tarnivolator"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnivolator'
data="$(find "$drive/users" -maxdepth 3 -type d -path '*/AppData/Roaming' | head -n 1)/Tarnivolator"

run_windows install "$setup" /S || fail "setup /S: status $?: $(cat install.err)"
"$WINESERVER" -w
for file in tarnivolator.exe tarnivolator-cli.exe uninstall.exe Qt6Core.dll Qt6Widgets.dll \
    Qt6SerialPort.dll libstdc++-6.dll platforms/qwindows.dll tls/qschannelbackend.dll fms.dbc; do
  [[ -f "$installed/$file" ]] || fail "not installed: $file"
done
for entry in "Tarnivolator.lnk" "Tarnivolator with the demo device.lnk"; do
  [[ -f "$menu/$entry" ]] || fail "no Start menu entry $entry"
done
"$WINE64" reg query "$key" /v DisplayName >reg.out 2>&1 || fail "no Apps & features entry"
grep -q 'Tarnivolator' reg.out || fail "Apps & features entry: $(cat reg.out)"
installed_files="$(cd "$installed" && find . | sort)"

# Started as its Start menu entry starts it, the window comes up and quits cleanly.
status=0
run_windows window 'C:\Program Files\Tarnivolator\tarnivolator.exe' --demo --quit-when-shown || status=$?
[[ $status == 0 ]] || fail "the installed window ended with status $status: $(cat window.err)"
run_windows cli 'C:\Program Files\Tarnivolator\tarnivolator-cli.exe' get --demo ||
  fail "the installed command line: status $?: $(cat cli.err)"
grep -q '^ver,ORVEX-FMS_' cli.out || fail "the installed command line said: $(head -c 300 cli.out)"
"$WINESERVER" -w
# An installed program writes nothing into its own folder: its files go to the data folder.
[[ "$(cd "$installed" && find . | sort)" == "$installed_files" ]] ||
  fail "the program wrote into its folder: $(diff <(echo "$installed_files") <(cd "$installed" && find . | sort))"
[[ -f "$data/Tarnivolator.ini" ]] || fail "no settings file in $data"

run_windows uninstall 'C:\Program Files\Tarnivolator\uninstall.exe' /S ||
  fail "uninstall /S: status $?: $(cat uninstall.err)"
# The uninstaller runs from a copy of itself and returns at once.
"$WINESERVER" -w
[[ ! -e "$installed" ]] || fail "left after uninstalling: $(cd "$installed" && find . | head)"
[[ ! -e "$menu" ]] || fail "the Start menu folder was left: $(ls "$menu")"
! "$WINE64" reg query "$key" >/dev/null 2>&1 || fail "the Apps & features entry was left"
# The user's own files stay.
[[ -f "$data/Tarnivolator.ini" ]] || fail "uninstalling took the user's settings file"
finish
