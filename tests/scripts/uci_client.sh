#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# An independent UCI client, the npm package node-uci, drives a short session with the real
# binary (tests/uci-client/session.mjs). The build installs its packages from the lockfile
# there with "npm ci" into BUILD_DIR/uci-client-packages (a copy of the folder); one installed
# by hand in tests/uci-client serves too. Without either the test says SKIPPED (status 77).
#
# usage: uci_client.sh BUILD_DIR SOURCE_DIR
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
CLIENT=$BUILD/uci-client-packages
[ -d "$CLIENT/node_modules/node-uci" ] || CLIENT=$SOURCE/tests/uci-client
ENGINE=$BUILD/olvenir

fail() { echo "uci_client: $*" >&2; exit 1; }

[ -x "$ENGINE" ] || fail "engine not built: $ENGINE"
if [ ! -d "$CLIENT/node_modules/node-uci" ] || ! command -v node >/dev/null; then
  echo "uci_client: SKIPPED: node-uci is not installed (the build runs npm ci when npm is there: apt-get install nodejs npm)"
  exit 77
fi
# A folder of its own: no book there, and the engine's logs stay out of the source tree.
WORK=$BUILD/uci-client
rm -rf "$WORK" && mkdir -p "$WORK" || fail "cannot create $WORK"
cd "$WORK" && timeout 120 node "$CLIENT/session.mjs" "$ENGINE"
