#!/bin/bash
# An independent UCI client, the npm package node-uci, drives a short session with the real
# binary (tests/uci-client/session.mjs). Its packages come from the lockfile there through
# "npm ci" (the CI script runs it); without them the test says SKIPPED (status 77).
#
# usage: uci_client.sh BUILD_DIR SOURCE_DIR
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
CLIENT=$SOURCE/tests/uci-client
ENGINE=$BUILD/olvenir

fail() { echo "uci_client: $*" >&2; exit 1; }

[ -x "$ENGINE" ] || fail "engine not built: $ENGINE"
if [ ! -d "$CLIENT/node_modules/node-uci" ] || ! command -v node >/dev/null; then
  echo "uci_client: SKIPPED: node-uci is not installed (cd tests/uci-client && npm ci)"
  exit 77
fi
# A folder of its own: no book there, and the engine's logs stay out of the source tree.
WORK=$BUILD/uci-client
rm -rf "$WORK" && mkdir -p "$WORK" || fail "cannot create $WORK"
cd "$WORK" && timeout 120 node "$CLIENT/session.mjs" "$ENGINE"
