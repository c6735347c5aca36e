#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Real games in UCI mode: XBoard runs Olvenir as a UCI engine through Debian's polyglot
# adapter (xboard -fUCI) against Fairy-Max, both colours, without and with pondering, judged as
# the xboard match is; besides, every line Olvenir answers polyglot must be a UCI answer. The
# logs, with both sides of the UCI traffic, stay in BUILD/uci-match.
#
# usage: uci_match.sh BUILD_DIR SOURCE_DIR
MATCH_UCI=1 exec bash "$(dirname "$0")/xboard_match.sh" "$@"
