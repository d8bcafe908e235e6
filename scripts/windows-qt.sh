# Qt for 64-bit Windows (MinGW-w64), built once from Debian's own source packages into a cache
# folder outside the checkout, and GoogleTest beside it. Sourced by scripts/windows, not run.
#
# The cache is keyed by what went into it: the source versions, the configure options and the
# cross compiler. A folder whose record or installed Qt does not match is built again, never used.

QT_VERSION=6.4.2
QT_BASE_SOURCE=qt6-base=6.4.2+dfsg-10
QT_SERIALPORT_SOURCE=qt6-serialport=6.4.2-2
WINDOWS_CACHE="${TV_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnivolator-windows}"
MINGW_TOOLCHAIN="$ROOT/cmake/MinGW-w64.cmake"

# Host tools (moc, rcc, uic) come from Debian's Qt of the same version.
QT_BASE_OPTIONS=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DQT_QMAKE_TARGET_MKSPEC=win32-g++
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_pkg_config=OFF
  # OpenGL off needs the input as well, or the windows plugin still wants a GL context.
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF -DFEATURE_dynamicgl=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_printsupport=OFF
  # TLS by Windows' own Schannel: no OpenSSL to ship.
  -DINPUT_openssl=no -DFEATURE_openssl=OFF -DFEATURE_schannel=ON
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF
  # Debian's source drops the tablet headers the windows plugin would include.
  -DFEATURE_tabletevent=OFF
  # Debian's cross patch turns this host tool on; it cannot build for Windows.
  -DFEATURE_androiddeployqt=OFF
)

# What a cache folder must have been built from, as one text.
qt_cache_record() {
  printf 'Qt %s\n%s\n%s\n' "$QT_VERSION" "$QT_BASE_SOURCE" "$QT_SERIALPORT_SOURCE"
  printf '%s\n' "${QT_BASE_OPTIONS[@]}"
  x86_64-w64-mingw32-g++-posix --version | head -n 1
  # The toolchain file decides how everything was compiled.
  sha256sum <"$MINGW_TOOLCHAIN" | cut -d' ' -f1
}

qt_cache_key() {
  qt_cache_record | sha256sum | cut -c1-12
}

QT_WINDOWS_PREFIX="$WINDOWS_CACHE/qt-$QT_VERSION-mingw-$(qt_cache_key)"
GTEST_WINDOWS_PREFIX="$QT_WINDOWS_PREFIX/googletest"

# The installed Qt says its own version and features; the record says how it was made.
qt_cache_is_usable() {
  local prefix="$QT_WINDOWS_PREFIX"
  [[ -f "$prefix/tarnivolator-qt.record" ]] || return 1
  cmp -s "$prefix/tarnivolator-qt.record" <(qt_cache_record) || {
    echo "windows: the Qt in $prefix was built from other sources or options."
    return 1
  }
  grep -q "set(PACKAGE_VERSION \"$QT_VERSION\")" "$prefix/lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake" \
    2>/dev/null || { echo "windows: $prefix holds no Qt $QT_VERSION."; return 1; }
  local feature
  for feature in "QtNetwork/qtnetwork-config.h:QT_FEATURE_schannel 1" \
                 "QtGui/qtgui-config.h:QT_FEATURE_opengl -1"; do
    grep -q "#define ${feature#*:}\$" "$prefix/include/${feature%%:*}" 2>/dev/null || {
      echo "windows: $prefix lacks ${feature#*:}."
      return 1
    }
  done
  local library
  for library in Core Gui Widgets Network SerialPort Test; do
    [[ -f "$prefix/bin/Qt6$library.dll" ]] || { echo "windows: $prefix lacks Qt6$library.dll."; return 1; }
  done
  [[ -f "$GTEST_WINDOWS_PREFIX/lib/libgtest.a" ]] || { echo "windows: $prefix lacks GoogleTest."; return 1; }
}

# Debian's source packages, fetched with a private source list: the system's apt setup is untouched.
fetch_qt_sources() {
  local sources="$WINDOWS_CACHE/sources"
  local apt="$sources/apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  local mirror
  mirror="${TV_DEBIAN_MIRROR:-$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null \
    | grep -v security | head -n 1)}"
  mirror="${mirror:-http://deb.debian.org/debian}"
  cat >"$apt/src.sources" <<SOURCES
Types: deb-src
URIs: $mirror
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  local options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
                 -o Debug::NoLocking=1)
  # As root apt would hand the download to its own user, who may not write into this cache.
  if [[ $(id -u) -eq 0 ]]; then
    options+=(-o APT::Sandbox::User=root)
  fi
  if ! ls "$sources"/qt6-base_*.dsc "$sources"/qt6-serialport_*.dsc \
      >/dev/null 2>&1; then
    apt-get "${options[@]}" -qq update
    (cd "$sources" && apt-get "${options[@]}" -qq source --download-only \
      "$QT_BASE_SOURCE" "$QT_SERIALPORT_SOURCE")
  fi
}

build_qt_for_windows() {
  if qt_cache_is_usable; then
    echo "windows: Qt $QT_VERSION for MinGW from $QT_WINDOWS_PREFIX"
    return 0
  fi
  echo "windows: building Qt $QT_VERSION for MinGW into $QT_WINDOWS_PREFIX (once; about 12 minutes on 2 cores)"
  local started=$SECONDS
  fetch_qt_sources
  local work="$WINDOWS_CACHE/work"
  rm -rf "$work" "$QT_WINDOWS_PREFIX"
  mkdir -p "$work" "$QT_WINDOWS_PREFIX"
  local sources="$WINDOWS_CACHE/sources"
  # Its warnings about a Debian patch touching a file twice are the package's own, and harmless.
  # Debian's patches draw warnings about a file patched twice: the package's own, and harmless.
  local package
  for package in qt6-base:qtbase qt6-serialport:qtserialport; do
    dpkg-source --no-check -x "$(ls "$sources/${package%%:*}"_*.dsc)" "$work/${package#*:}" \
      >"$work/unpack.log" 2>&1 || { cat "$work/unpack.log"; return 1; }
  done
  # The Qt build must outlive this checkout: it takes a copy of the toolchain file.
  cp "$MINGW_TOOLCHAIN" "$QT_WINDOWS_PREFIX/mingw-w64.cmake"
  local toolchain=(-DCMAKE_TOOLCHAIN_FILE="$QT_WINDOWS_PREFIX/mingw-w64.cmake")
  cmake -S "$work/qtbase" -B "$work/qtbase-build" -G Ninja "${toolchain[@]}" \
    -DCMAKE_INSTALL_PREFIX="$QT_WINDOWS_PREFIX" "${QT_BASE_OPTIONS[@]}" >"$work/qtbase-configure.log"
  cmake --build "$work/qtbase-build" -j "${TV_JOBS:-$(nproc)}" >"$work/qtbase-build.log" || {
    tail -n 40 "$work/qtbase-build.log"; return 1; }
  cmake --install "$work/qtbase-build" >/dev/null
  cmake -S "$work/qtserialport" -B "$work/qtserialport-build" -G Ninja "${toolchain[@]}" \
    -DTV_MINGW_PREFIXES="$QT_WINDOWS_PREFIX" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$QT_WINDOWS_PREFIX" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    >"$work/qtserialport-configure.log"
  cmake --build "$work/qtserialport-build" -j "${TV_JOBS:-$(nproc)}" >"$work/qtserialport-build.log" || {
    tail -n 40 "$work/qtserialport-build.log"; return 1; }
  cmake --install "$work/qtserialport-build" >/dev/null
  # GoogleTest from Debian's own source, for the tests that run under Wine.
  cmake -S /usr/src/googletest -B "$work/googletest-build" -G Ninja "${toolchain[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$GTEST_WINDOWS_PREFIX" \
    -Dgtest_disable_pthreads=OFF >"$work/googletest-configure.log"
  cmake --build "$work/googletest-build" -j "${TV_JOBS:-$(nproc)}" >/dev/null
  cmake --install "$work/googletest-build" >/dev/null
  rm -rf "$work"
  # Written last: an interrupted build leaves no record and is built again.
  qt_cache_record >"$QT_WINDOWS_PREFIX/tarnivolator-qt.record"
  qt_cache_is_usable
  echo "windows: Qt for MinGW built in $((SECONDS - started)) s"
}
