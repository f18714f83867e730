#!/usr/bin/env bash
# Runs a test command (ctest) in namespaces of its own:
#  - a network namespace with only a loopback, brought up (the remote
#    protocol's tests talk over it): nothing a test does reaches another
#    machine or the machine's name server, whatever it resolves or sends;
#  - a PID namespace (with its own /proc), whose processes all end when
#    the command's run ends.
# After the command, every process still running in the PID namespace (a
# daemon a test did not stop, or a worker of one) is listed and fails the
# run. The tests' own namespaces and veth pairs are made inside these.
#
#     scripts/isolated-tests.sh ctest --output-on-failure -j 8
#
# Without root there are no namespaces to make; the command runs as it is.
set -uo pipefail

if [ "${1-}" = --inside ]; then
  shift
  # This shell is process 1 of the PID namespace: orphaned processes
  # become its children, and its end takes every other process with it.
  if ! ip link set lo up; then
    echo "CI: the loopback of the tests' network namespace did not come up"
    exit 1
  fi
  "$@"
  rc=$?
  leftover=()
  for d in /proc/[0-9]*; do
    pid=${d#/proc/}
    [ "$pid" != 1 ] || continue
    state=$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "$d/status" 2>/dev/null)
    [ -n "$state" ] && [ "$state" != Z ] || continue
    leftover+=("  $pid $(tr '\0' ' ' <"$d/cmdline" 2>/dev/null)")
  done
  if [ ${#leftover[@]} -gt 0 ]; then
    echo "CI: still running after the tests (ended now):"
    printf '%s\n' "${leftover[@]}"
    rc=1
  fi
  exit $rc
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "CI: not root: the tests run without namespaces of their own"
  exec "$@"
fi
exec unshare --net --pid --fork --mount-proc -- bash "$0" --inside "$@"
