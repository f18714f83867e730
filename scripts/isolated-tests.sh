#!/usr/bin/env bash
# Runs a test command (ctest) in a network namespace of its own with only a
# loopback, brought up (the remote protocol's tests talk over it): nothing
# a test does reaches another machine or the machine's name server,
# whatever it resolves or sends. The tests' own namespaces and veth pairs
# are made inside it.
#
#     scripts/isolated-tests.sh ctest --output-on-failure -j 8
#
# Without root there is no namespace to make; the command runs as it is.
set -uo pipefail

if [ "${1-}" = --inside ]; then
  shift
  if ! ip link set lo up; then
    echo "CI: the loopback of the tests' network namespace did not come up"
    exit 1
  fi
  exec "$@"
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "CI: not root: the tests run without a network namespace of their own"
  exec "$@"
fi
exec unshare --net -- bash "$0" --inside "$@"
