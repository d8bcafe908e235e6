#!/usr/bin/env bash
# tarnivolator-cli for Windows, under Wine, against its in-process demo device: get, set, verify,
# a LOG-mode capture as a candump log, its decode and its coverage report.
#   cli_demo_test.sh QT_PREFIX WINEPREFIX tarnivolator-cli.exe
# With TV_LINUX_CLI naming the Linux build's tarnivolator-cli, the outputs that do not depend on
# time must be the same on both systems.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
wine_environment "$1" "$2"
cli="$3"
linux_cli="${TV_LINUX_CLI:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

run_windows get "$cli" get --demo -o device.orx || fail "get: status $?: $(cat get.err)"
grep -q '^ver,ORVEX-FMS_' device.orx || fail "get: no version line in device.orx: $(head -c 300 device.orx)"
# Printed instead of written, the file is the same: its CR LF line ends are not doubled.
run_windows printed "$cli" get --demo || fail "get to standard output: status $?: $(cat printed.err)"
cmp -s printed.out device.orx || fail "get printed another file than it wrote: $(cmp printed.out device.orx)"
# A file the device holds is what verify finds on a fresh demo device.
run_windows verify "$cli" verify --demo device.orx || fail "verify: status $?: $(cat verify.err)"
grep -qx 'matches device.orx' <(tr -d '\r' <verify.out) || fail "verify said: $(cat verify.out)"

# One setting changed: set writes it, and verify on an unchanged device names just that one.
sed 's/^sbaud,115200,0/sbaud,57600,0/' device.orx >changed.orx
cmp -s device.orx changed.orx && fail "the test's edit did not change the file"
run_windows set "$cli" set --demo changed.orx || fail "set: status $?: $(cat set.err)"
status=0
run_windows differs "$cli" verify --demo changed.orx || status=$?
[[ $status == 1 ]] || fail "verify of a changed file: status $status, wanted 1"
[[ "$(tr -d '\r' <differs.out | grep -c ': device ')" == 1 ]] ||
  fail "verify of a changed file named: $(cat differs.out)"

run_windows log "$cli" log --demo --candump --duration 2 -o capture.log ||
  fail "log: status $?: $(cat log.err)"
frames=$(grep -cE '^\([0-9]+\.[0-9]{6}\) can0 [0-9A-F]{8}#[0-9A-F]*$' <(tr -d '\r' <capture.log) || true)
((frames > 100)) || fail "log: $frames candump frames in two seconds: $(head -c 300 capture.log)"
[[ "$(grep -vcE '^\([0-9]+\.[0-9]{6}\) can0 ' <(tr -d '\r' <capture.log) || true)" == 0 ]] ||
  fail "log: lines that are not frames: $(grep -vE '^\(' capture.log | head -3)"

run_windows decode "$cli" decode capture.log || fail "decode: status $?: $(cat decode.err)"
[[ "$(wc -l <decode.out)" == "$(wc -l <capture.log)" ]] ||
  fail "decode: $(wc -l <decode.out) lines for $(wc -l <capture.log) frames"
grep -q ' EEC1 .*EngineSpeed=' decode.out || fail "decode: no engine speed: $(head -3 decode.out)"

run_windows coverage "$cli" coverage capture.log || fail "coverage: status $?: $(cat coverage.err)"
grep -q '^FMS coverage of capture.log' <(tr -d '\r' <coverage.out) ||
  fail "coverage said: $(head -3 coverage.out)"
grep -qE '^EEC1 +F004 ' coverage.out || fail "coverage: no EEC1 line"

if [[ -n "$linux_cli" ]]; then
  # The same demo device and the same texts on both systems: files and reports compare equal.
  "$linux_cli" get --demo -o linux.orx >/dev/null
  cmp -s device.orx linux.orx || fail "get: the Windows file differs from Linux's: $(diff device.orx linux.orx | head -5)"
  # A Windows console program ends its lines with CR LF; the lines themselves must not differ.
  for report in decode coverage; do
    "$linux_cli" $report capture.log >linux-$report.out
    diff <(tr -d '\r' <$report.out) linux-$report.out >$report.diff ||
      fail "$report: Windows differs from Linux: $(head -5 $report.diff)"
  done
fi
finish
