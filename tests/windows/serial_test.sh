#!/usr/bin/env bash
# tarnivolator-cli for Windows, under Wine, on a real COM port: COM5 is mapped to a
# pseudo-terminal that the Linux build's orvex-sim serves with the demo's settings, strict about
# the rate. Get, set and verify go through Qt's Windows serial code and Wine's serial driver, and
# the simulator's own state proves what arrived: a set of a changed file is found by a verify in
# the next process, and setting back what was read leaves the device as it was.
#   serial_test.sh QT_PREFIX WINEPREFIX tarnivolator-cli.exe
# Needs the Linux build's orvex-sim (TV_LINUX_BUILD); skips (status 77) without it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cli="$3"
sim="${TV_LINUX_BUILD:-}/orvex-sim"
if [[ -z "${TV_LINUX_BUILD:-}" || ! -x "$sim" ]]; then
  echo "no Linux orvex-sim (TV_LINUX_BUILD): the serial test needs one"
  exit 77
fi
work="$(mktemp -d)"
sim_pid=""
stop() {
  # Wine takes the pseudo-terminal as its server's terminal: Wine goes first, then its owner.
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
  if [[ -n "$sim_pid" ]]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap stop EXIT
cd "$work"
# A prefix of its own: the mapping of COM5 must not reach the other tests.
wine_environment "$1" "$work/wine"
"$sim" --demo --strict-baud >sim.out 2>sim.err &
sim_pid=$!
for _ in $(seq 100); do grep -q '^/dev/' sim.out 2>/dev/null && break; sleep 0.1; done
pty="$(head -n 1 sim.out)"
[[ "$pty" == /dev/* ]] || { echo "orvex-sim gave no port: $(cat sim.err)" >&2; exit 1; }
"$WINE64" reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$pty" /f >/dev/null 2>&1
"$WINESERVER" -k || true
"$WINESERVER" -w

run_windows ports "$cli" ports || fail "ports: status $?: $(cat ports.err)"
grep -q '^COM5' ports.out || fail "ports did not list COM5: $(cat ports.out)"

run_windows get "$cli" get --port COM5 -o device.orx || fail "get: status $?: $(cat get.err)"
grep -q '^ver,ORVEX-FMS_' device.orx || fail "get: no version line: $(head -c 300 device.orx)"
# The file's lines end in CR LF.
sed $'s/^sint,0,2,5,10,10,30,30,0,0,15\r$/sint,0,2,5,10,10,30,30,0,0,20\r/' device.orx >changed.orx
cmp -s device.orx changed.orx && fail "the test's edit did not change the file: $(grep ^sint device.orx)"

run_windows set "$cli" set --port COM5 changed.orx || fail "set: status $?: $(cat set.err)"
run_windows verify "$cli" verify --port COM5 changed.orx || fail "verify after set: status $?: $(cat verify.out verify.err)"
# Back to what was read: the device is as it was.
run_windows back "$cli" set --port COM5 device.orx || fail "set back: status $?: $(cat back.err)"
run_windows again "$cli" get --port COM5 -o again.orx || fail "get again: status $?: $(cat again.err)"
cmp -s device.orx again.orx || fail "the device is not as it was: $(diff device.orx again.orx | head -5)"
finish
