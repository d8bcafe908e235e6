# Shared by the Windows tests: Wine set up for the build's Qt, and a count of failures.
# Sourced, not run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/windows-wine.sh"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# run_windows LOG PROGRAM ARGUMENTS...: runs a Windows program, its output in LOG.out and
# LOG.err; returns its exit status. A guard of two minutes against a hang, never a measure.
run_windows() {
  local log="$1"
  shift
  local status=0
  timeout --kill-after=10 120 "$WINE64" "$@" >"$log.out" 2>"$log.err" || status=$?
  return "$status"
}
