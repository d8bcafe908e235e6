# Running the Windows build under Wine: one prefix per build folder, Qt's variables passed the
# way Wine passes them (WINEQT_X arrives as QT_X), the DLLs found through WINEPATH.
# Sourced by scripts/windows and by the Windows tests, not run.

WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

# A Windows path of a folder on this machine: Z: is the root.
windows_path() {
  printf 'Z:%s' "${1//\//\\}"
}

# wine_environment QT_PREFIX PREFIX_FOLDER
wine_environment() {
  local qt="$1"
  export WINEPREFIX="$2"
  export WINEARCH=win64 WINEDEBUG=-all
  # Debian's Wine has neither Mono nor Gecko: without this the first start asks to download them.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  local runtime=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
  export WINEPATH="$(windows_path "$qt/bin");$(windows_path "$runtime");$(windows_path /usr/x86_64-w64-mingw32/lib)"
  export WINEQT_PLUGIN_PATH="$(windows_path "$qt/plugins")"
  # The offscreen platform draws with FreeType and needs a folder of fonts.
  export WINEQT_QPA_FONTDIR="$(windows_path /usr/share/fonts/truetype/dejavu)"
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    mkdir -p "$WINEPREFIX"
    "$WINE64" wineboot -i >/dev/null 2>&1
    hide_serial_ports
  fi
}

# Wine maps this machine's serial ports (/dev/ttyS0, often the console) to COM1 and up, and
# opening such a port can hold a program's thread in Wine's serial driver for ever: a test must
# see no port it did not make. An empty entry takes a number; Wine places what it finds only
# above the last, 255.
hide_serial_ports() {
  local entries="$WINEPREFIX/no-serial-ports.reg"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
    local n
    for ((n = 1; n <= 255; n++)); do printf '"COM%d"=""\r\n' "$n"; done
  } >"$entries"
  "$WINE64" reg import "$(windows_path "$entries")" >/dev/null 2>&1
  "$WINESERVER" -k || true
  "$WINESERVER" -w
  rm -f "$WINEPREFIX"/dosdevices/com*
}
