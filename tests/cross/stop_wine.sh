#!/usr/bin/env bash
# Ends the Wine server of the cross build's prefix, so that nothing of the test run lingers.
# usage: stop_wine.sh windows HOST_BUILD SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/common.sh" "$@"
server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[[ -x $server ]] || skip "wineserver is missing (apt-get install $PACKAGES)"
[[ -d $WINEPREFIX ]] || skip "no Wine prefix in $CROSS"
"$server" -k || true  # nothing to end when the server has already left
