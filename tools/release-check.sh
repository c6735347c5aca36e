#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# The release is reproducible: tools/release.sh runs twice, from scratch, in two folders of
# different names and depths, and the two SHA256SUMS must be the same line for line (every
# archive, package and the source archive). On a difference it names the files that differ
# and exits 1. Also checks that every package passes lintian with no error and no warning,
# when lintian is there.
#   tools/release-check.sh [WORK]     (default: a new temporary folder, removed afterwards)
set -euo pipefail
tree=$(cd "$(dirname "$0")/.." && pwd)
if [[ -n ${1:-} ]]; then
  work=$(mkdir -p "$1" && cd "$1" && pwd)
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
first=$work/first
second=$work/the/second/run

for out in "$first" "$second"; do
  rm -rf "$out"
  echo "release-check: tools/release.sh $out" >&2
  "$tree/tools/release.sh" "$out" >/dev/null
done

if ! cmp -s "$first/SHA256SUMS" "$second/SHA256SUMS"; then
  echo "release-check: the two runs differ:" >&2
  diff "$first/SHA256SUMS" "$second/SHA256SUMS" | sed -n 's/^> [0-9a-f]*  //p' >&2
  exit 1
fi
(cd "$first" && sha256sum --quiet -c SHA256SUMS)

if command -v lintian >/dev/null; then
  # lintian's default level: errors and warnings.
  report=$(lintian --fail-on error,warning "$first"/olvenir_*.deb 2>&1) ||
    { echo "release-check: lintian: $report" >&2; exit 1; }
  report=$(printf '%s\n' "$report" | grep -v 'running with root privileges' || true)
  [[ -z $report ]] || { echo "release-check: lintian: $report" >&2; exit 1; }
fi
echo "release-check: the same $(wc -l <"$first/SHA256SUMS") files from both runs:"
cat "$first/SHA256SUMS"
