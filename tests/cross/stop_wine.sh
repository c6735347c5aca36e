#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Ends the Wine server of the cross build's prefix, so that nothing of the test run lingers.
# usage: stop_wine.sh windows HOST_BUILD SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/common.sh" "$@"
server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[[ -x $server ]] || skip "wineserver is missing (apt-get install $PACKAGES)"
[[ -d $WINEPREFIX ]] || skip "no Wine prefix in $CROSS"
"$server" -k || true  # nothing to end when the server has already left
