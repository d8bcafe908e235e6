#!/usr/bin/env bash
# The Debian package, built from this build folder, unpacked into a clean root: it holds the
# programs and the desktop files, its metadata validates, and the unpacked program keeps its
# settings in the user's data folder when its own folder is read-only.
#   package_test.sh BUILD_DIR VERSION HAS_CLI
set -euo pipefail

build="$1"
version="$2"
has_cli="$3"
app_id="example.orvex_fms.Tarnivolator"

work="$(mktemp -d)"
cleanup() {
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb="$work/out/tarnivolator_${version}_$(dpkg --print-architecture).deb"
if [[ ! -f "$deb" ]]; then
  echo "FAIL: no $(basename "$deb"); cpack made: $(ls "$work/out")" >&2
  exit 1
fi

# The dependencies come from the binaries' libraries.
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libqt6widgets6 libqt6serialport6 libc6 qt6-qpa-plugins; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ "$(dpkg-deb -f "$deb" Package)" == tarnivolator ]] || fail "package name"
[[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "package version"

root="$work/root"
dpkg -x "$deb" "$root"
programs=(tarnivolator orvex-sim)
if [[ "$has_cli" == 1 ]]; then
  programs+=(tarnivolator-cli)
fi
for program in "${programs[@]}"; do
  [[ -x "$root/usr/bin/$program" ]] || fail "usr/bin/$program missing or not executable"
done
desktop="$root/usr/share/applications/$app_id.desktop"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
for file in "$desktop" "$metainfo" "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "$root/usr/share/doc/tarnivolator/README.md" "$root/usr/share/tarnivolator/fms.dbc"; do
  [[ -s "$file" ]] || fail "${file#"$root"} missing"
done
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || {
  cat "$work/appstream.log" >&2
  fail "appstreamcli validate"
}
# A new version needs its own entry in the metadata's release notes.
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metainfo" ||
  fail "the metadata has no release $version"
grep -qx "Exec=tarnivolator" "$desktop" || fail "the desktop entry does not start tarnivolator"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry names another icon"

bin="$root/usr/bin"
[[ "$("$bin/tarnivolator" --version)" == "Tarnivolator V$version" ]] || fail "--version"

# A first start from a read-only program folder, in an empty current folder.
home="$work/home"
current="$work/current"
runtime="$work/runtime"
mkdir -p "$home" "$current" "$runtime"
chmod 700 "$runtime"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  # The superuser may write in any folder: the program runs as an ordinary user instead.
  chmod 755 "$work"
  chown 65534:65534 "$home" "$current" "$runtime"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod a-w "$bin"
(cd "$current" && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$runtime" \
  QT_QPA_PLATFORM=offscreen timeout 60 "${as_user[@]}" "$bin/tarnivolator" --demo \
  --quit-when-shown) || fail "the program did not start and quit (status $?)"

data="$home/.local/share/Tarnivolator"
settings="$data/Tarnivolator.ini"
if [[ -f "$settings" ]]; then
  for line in "CURRENT_DIR=$bin/" "DIR_CONFIGURATION=$data/CONFIGURATION" "DIR_UPD=$data/UPD" \
      "DIR_CAN_LOG=$data/CAN_LOG" "LAST_COM=COM1"; do
    tr -d '\r' <"$settings" | grep -qxF "$line" || fail "the settings file lacks \"$line\""
  done
else
  fail "no settings file in the data folder; home holds: $(find "$home" | tr '\n' ' ')"
fi
for folder in CONFIGURATION UPD CAN_LOG; do
  [[ -d "$data/$folder" ]] || fail "no $folder folder in the data folder"
done
[[ -z "$(ls -A "$current")" ]] || fail "the current folder got: $(ls -A "$current")"
extra="$(ls -A "$bin" | grep -vxF -e tarnivolator -e orvex-sim -e tarnivolator-cli || true)"
[[ -z "$extra" ]] || fail "the program folder got: $extra"

if ((failures > 0)); then
  exit 1
fi
echo "package test passed: $(basename "$deb")"
