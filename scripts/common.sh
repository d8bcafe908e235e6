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

configure_and_build() {
  if [[ ! -f "$BUILD/build.ninja" ]]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$BUILD" "$@"
}

# The tests under AddressSanitizer and UndefinedBehaviorSanitizer (scripts/test's second pass).
configure_and_build_sanitized() {
  if [[ ! -f "$ASAN_BUILD/build.ninja" ]]; then
    cmake -S "$ROOT" -B "$ASAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DTV_SANITIZE=ON -DTV_BUILD_BENCH=OFF
  fi
  cmake --build "$ASAN_BUILD" "$@"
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
