#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# The Debian package of a build: `cpack -G DEB` makes olvenir_VERSION_ARCH.deb; its control
# data names the package as Debian's tools read it, and unpacked with dpkg-deb it holds exactly
# the program in /usr/games (stripped, and it runs), the compressed manual page in section 6,
# the XBoard plugin file naming /usr/games/olvenir, the machine-readable copyright, the
# changelog of this version and the user's guide. A dynamically linked engine depends on the
# C and C++ libraries, a static one on nothing; lintian, where it is installed, finds no error
# and no warning in a dynamically linked one.
#
# usage: debian_package.sh BUILD_DIR SOURCE_DIR [ARCH]
#   ARCH (default: this machine's) is the package's architecture; with RUN set to an emulator,
#   the unpacked program runs under it (the aarch64 cross build's package).
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
NAME=debian_package

fail() { echo "$NAME: $*" >&2; exit 1; }

for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
  command -v "$tool" >/dev/null || { echo "$NAME: SKIPPED: $tool not found (apt-get install dpkg-dev)"; exit 77; }
done
arch=${3:-$(dpkg --print-architecture)}
version=$(sed -n 's/^project(olvenir VERSION \([0-9.]*\).*/\1/p' "$SOURCE/CMakeLists.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$BUILD" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$work/olvenir_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(cd "$work" && echo *.deb)"

field() { dpkg-deb -f "$deb" "$1"; }
for expected in Package=olvenir Version="$version" Architecture="$arch" Section=games; do
  [ "$(field "${expected%%=*}")" = "${expected#*=}" ] || fail "${expected%%=*} is '$(field "${expected%%=*}")', not '${expected#*=}'"
done
dpkg-deb -I "$deb" >/dev/null || fail "dpkg-deb -I cannot read the package"

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
files=$(cd "$root" && find . -type f | sort)
expected_files='./usr/games/olvenir
./usr/share/doc/olvenir/README.md
./usr/share/doc/olvenir/changelog.gz
./usr/share/doc/olvenir/copyright
./usr/share/games/plugins/xboard/olvenir.eng
./usr/share/man/man6/olvenir.6.gz'
[ "$files" = "$expected_files" ] || fail "the package holds
$files"

engine=$root/usr/games/olvenir
[ -x "$engine" ] || fail "the program is not executable"
readelf -S "$engine" | grep -q '\.symtab' && fail "the program is not stripped"
shown=$(${RUN:-} "$engine" --version) || fail "the program does not run"
case $shown in "Olvenir $version "*) ;; *) fail "--version says '$shown'" ;; esac
if readelf -d "$engine" | grep -q NEEDED; then
  case $(field Depends) in *libc6*libstdc++6*) ;; *) fail "Depends is '$(field Depends)'" ;; esac
else
  [ -z "$(field Depends)" ] || fail "a static program depends on '$(field Depends)'"
fi

[ "$(sed -n 2p "$root/usr/share/games/plugins/xboard/olvenir.eng")" = /usr/games/olvenir ] ||
  fail "the plugin file names '$(sed -n 2p "$root/usr/share/games/plugins/xboard/olvenir.eng")'"
gzip -dc "$root/usr/share/man/man6/olvenir.6.gz" | cmp -s - "$SOURCE/doc/olvenir.6" || fail "the manual page differs"
copyright=$root/usr/share/doc/olvenir/copyright
head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "the copyright file is not in the machine-readable format"
grep -q "^Source: olvenir-$version.tar.gz" "$copyright" || fail "the copyright file names no source archive"
grep -q '^License: GPL-3+$' "$copyright" || fail "the copyright file names no GPL-3+ licence"
[ "$(gzip -dc "$root/usr/share/doc/olvenir/changelog.gz" | head -1)" = "olvenir ($version) unstable; urgency=medium" ] ||
  fail "the changelog's first entry is not this version's: $(gzip -dc "$root/usr/share/doc/olvenir/changelog.gz" | head -1)"
cmp -s "$root/usr/share/doc/olvenir/README.md" "$SOURCE/README.md" || fail "the user's guide differs"
if readelf -d "$engine" | grep -q NEEDED && command -v lintian >/dev/null; then
  report=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian: $report"
  report=$(printf '%s\n' "$report" | grep -v 'running with root privileges')
  [ -z "$report" ] || fail "lintian: $report"
fi
echo "$NAME: $(basename "$deb") ok"
