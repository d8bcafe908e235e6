# Shared by scripts/run and scripts/test: installs what is missing, configures and builds.
# Sourced, not run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TV_BUILD_DIR:-$ROOT/build}"
ASAN_BUILD="${TV_ASAN_BUILD_DIR:-$ROOT/build-asan}"

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev      # Qt Core, Gui, Widgets, Network, Test, SerialPort
  libudev-dev                           # adapters plugged in and pulled out (optional)
  libssl3                               # loaded at run time by Qt's OpenSSL TLS plugin (https)
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core                     # text for the offscreen platform
  clang libclang-rt-14-dev              # libFuzzer and the sanitizers for the fuzz targets
  dpkg-dev desktop-file-utils appstream # the Debian package, its dependencies and its checks
  xvfb xauth                            # scripts/screenshots draws on a virtual screen
  libfaketime                           # ... with its wall clock set to one moment
  g++-mingw-w64-x86-64-posix googletest # the Windows build (scripts/windows): MinGW-w64 ...
  wine64 nsis                           # ... its tests under Wine, and its setup
)

install_missing_packages() {
  local missing=()
  local package
  for package in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# ccache when it is installed, never required: sets LAUNCHER to the CMake options that put it in
# front of the compiler. The precompiled headers need the sloppiness: their time stamps and the
# macros they define are not in the hash.
use_ccache_when_present() {
  LAUNCHER=()
  if command -v ccache >/dev/null 2>&1; then
    local sloppiness=pch_defines,time_macros,include_file_mtime,include_file_ctime
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-$sloppiness}"
    # Another clone of the project finds the objects of this one.
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
}

configure_and_build() {
  use_ccache_when_present
  if [[ ! -f "$BUILD/build.ninja" ]]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}"
  fi
  cmake --build "$BUILD" "$@"
}

# The tests under AddressSanitizer and UndefinedBehaviorSanitizer (scripts/test's second pass).
# Line tables (-g1) are all a sanitizer report needs to name file and line.
configure_and_build_sanitized() {
  use_ccache_when_present
  if [[ ! -f "$ASAN_BUILD/build.ninja" ]]; then
    cmake -S "$ROOT" -B "$ASAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DTV_SANITIZE=ON -DTV_BUILD_BENCH=OFF \
      "${LAUNCHER[@]}"
  fi
  cmake --build "$ASAN_BUILD" "$@"
}

# Qt for MinGW (scripts/windows-qt.sh) in the background at the lowest priority, so that it
# takes only what the Linux build and tests leave; finish_qt_for_windows waits for it.
# TV_WINDOWS=0 leaves the Windows part out (a quick local run).
start_qt_for_windows() {
  [[ "${TV_WINDOWS:-1}" != 0 ]] || return 0
  QT_FOR_WINDOWS_LOG="${TMPDIR:-/tmp}/tarnivolator-qt-for-windows-$$.log"
  # A process group of its own, so that a failed Linux step can end the whole Qt build with it.
  setsid nice -n 19 bash -c 'ROOT="$1"; source "$ROOT/scripts/windows-qt.sh"; build_qt_for_windows' \
    qt-for-windows "$ROOT" >"$QT_FOR_WINDOWS_LOG" 2>&1 &
  QT_FOR_WINDOWS_PID=$!
  trap 'kill -- "-$QT_FOR_WINDOWS_PID" 2>/dev/null || true' EXIT
}

# Waits for Qt for MinGW, then builds and tests the Windows programs and their setup.
build_and_test_for_windows() {
  [[ "${TV_WINDOWS:-1}" != 0 ]] || return 0
  finish_qt_for_windows
  bash "$ROOT/scripts/windows" "$ROOT/build-windows"
}

finish_qt_for_windows() {
  local status=0
  wait "$QT_FOR_WINDOWS_PID" || status=$?
  trap - EXIT
  cat "$QT_FOR_WINDOWS_LOG"
  rm -f "$QT_FOR_WINDOWS_LOG"
  if ((status)); then
    echo "windows: building Qt for MinGW failed (status $status)" >&2
    return "$status"
  fi
}

# Also set while building: the build lists the core tests by running them.
sanitizer_environment() {
  export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_string_checks=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  # Leaks inside the system's libraries only (never our own frames): see the file.
  export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizer/lsan.supp:print_suppressions=0"
}

# Qt wants a private runtime folder; give it one when the session has none.
prepare_runtime_dir() {
  if [[ -z "${XDG_RUNTIME_DIR:-}" || ! -d "${XDG_RUNTIME_DIR:-}" ]]; then
    export XDG_RUNTIME_DIR="${TMPDIR:-/tmp}/tarnivolator-runtime-$(id -u)"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
  fi
}

has_display() {
  [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]
}
