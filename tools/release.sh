#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Builds the release files of this version from fresh builds in OUT (default release/):
#   olvenir-VERSION.tar.gz                 the source: the last commit's files (git archive)
#   olvenir-VERSION-linux-x86_64.tar.gz    the engine (static, optimised), manual page, plugin file
#   olvenir-VERSION-linux-aarch64.tar.gz   the same for 64-bit ARM (static, portable code)
#   olvenir-VERSION-windows-x86_64.zip     olvenir.exe (static, needs only Windows' DLLs), the
#                                          manual page as text, every text file in CR LF
#   olvenir_VERSION_amd64.deb, olvenir_VERSION_arm64.deb   the Debian packages: the engine
#                                          linked with Debian's shared libraries, built with
#                                          Debian's hardening flags (builds of their own)
#   SHA256SUMS                             the sums of all of them, as sha256sum -c reads them
# Each archive holds one folder olvenir-VERSION with the program, README.txt on what is there,
# the user's guide README.md, INSTALL.txt on setting it up on that platform, the licence
# COPYING, NOTICES.txt with the copyright notices and licences of the libraries linked into
# the program, the source archive, the sample game collection and the book built from it (so
# the folder can serve as the engine's working folder as it is).
#
# The same commit built with the same tools gives the same bytes: every file carries the
# commit's time (SOURCE_DATE_EPOCH, when it is not set already), the entries go in name order
# with fixed owners and modes, gzip stores no name or time, the programs are stripped, the
# Windows program's header has no link time, and the profile that guides the x86-64 builds
# comes from a training run whose counts do not depend on the machine's clock or addresses
# (cmake/lto-pgo.cmake). tools/release-check.sh runs this twice and compares.
#
# Needs the cross compilers (g++-mingw-w64-x86-64-posix, g++-aarch64-linux-gnu), groff (for the
# text manual page), python3 (for the zip), dpkg-dev (the packages' flags and dependencies)
# and git.
#   tools/release.sh [OUT]
set -euo pipefail
tree=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$tree/release}" && cd "${1:-$tree/release}" && pwd)
version=$(sed -n 's/^project(olvenir VERSION \([0-9.]*\).*/\1/p' "$tree/CMakeLists.txt")
[[ -n $version ]] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
name=olvenir-$version

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$tree" log -1 --format=%ct) ||
    { echo "release: no commit to date the files by: set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
if [[ -n $(git -C "$tree" status --porcelain --untracked-files=no 2>/dev/null) ]]; then
  echo "release: the work tree has changes that are not committed; the files carry the last commit's time" >&2
fi

# build TARGET [CMAKE_ARGS...]: a fresh release build of the engine in OUT/build-TARGET.
build() {
  local target=$1
  shift
  rm -rf "$out/build-$target"
  cmake -S "$tree" -B "$out/build-$target" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
  cmake --build "$out/build-$target" --target olvenir $([[ $target == deb-* ]] && echo olvenir_manual_gz olvenir_changelog_gz)
}

# notices BUILD COMPILER LIBRARY...: the copyright files of the Debian packages that the static
# program of BUILD took its libraries from (the compiler's runtime LIBRARY archives, and the
# compression libraries the build found), then the common licence texts they refer to.
notices() {
  local build=$1 compiler=$2 library path package
  shift 2
  local paths=()
  for library; do paths+=("$("$compiler" -print-file-name="$library")"); done
  paths+=($(sed -n 's/^\(ZLIB_LIBRARY_RELEASE\|BZIP2_LIBRARY_RELEASE\|ZSTD_LIBRARY\):FILEPATH=\(.*\.a\)$/\2/p' \
    "$build/CMakeCache.txt"))
  local packages=()
  for path in "${paths[@]}"; do
    package=$( (dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")") | head -1 | cut -d: -f1) ||
      { echo "release: no Debian package owns $path" >&2; exit 1; }
    [[ " ${packages[*]} " == *" $package "* ]] || packages+=("$package")
  done
  echo "The program in this folder is linked statically with libraries from these Debian"
  echo "packages; their copyright notices and licences follow as the packages state them."
  local licences=()
  for package in "${packages[@]}"; do
    printf '\n==== %s %s ====\n\n' "$package" "$(dpkg-query -W -f='${Version}' "$package")"
    cat "/usr/share/doc/$package/copyright"
    licences+=($(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' "/usr/share/doc/$package/copyright"))
  done
  # Each text once, under its own name (GPL is GPL-3, which COPYING is already).
  for path in $(for path in "${licences[@]}"; do readlink -f "$path"; done | sort -u); do
    [[ -f $path && ${path##*/} != GPL-3 ]] || continue
    printf '\n==== %s ====\n\n' "$path"
    cat "$path"
  done
}

# text FILE PLATFORM: FILE with the lines of the other platform left out, the version filled
# in, and on Windows in CR LF.
text() {
  local other=windows
  [[ $2 == windows ]] && other=linux
  sed -e "/^\[$other\]/d" -e "s/^\[$2\]//" -e "s/@VERSION@/$version/g" "$1" |
    if [[ $2 == windows ]]; then sed 's/$/\r/'; else cat; fi
}

# stage TARGET PROGRAM COMPILER LIBRARY...: the archive's folder, in OUT/stage-TARGET/NAME.
stage() {
  local target=$1 platform=${1%%-*} program=$2
  shift 2
  local dir=$out/stage-$target/$name
  rm -rf "$out/stage-$target"
  mkdir -p "$dir"
  cp "$program" "$out/olvenir.bk" "$out/$name.tar.gz" "$dir/"
  text "$tree/packaging/archive/README.txt.in" "$platform" >"$dir/README.txt"
  text "$tree/README.md" "$platform" >"$dir/README.md"
  text "$tree/packaging/archive/INSTALL-$platform.txt" "$platform" >"$dir/INSTALL.txt"
  text "$tree/COPYING" "$platform" >"$dir/COPYING"
  notices "$out/build-$target" "$@" >"$out/notices-$target.txt"
  text "$out/notices-$target.txt" "$platform" >"$dir/NOTICES.txt"
  rm "$out/notices-$target.txt"
  text "$tree/tests/data/book/openings.txt" "$platform" >"$dir/openings.txt"
  if [[ $platform == linux ]]; then
    cp "$tree/doc/olvenir.6" "$dir/"
    sed 's|@engine@|/usr/local/bin/olvenir|' "$tree/packaging/olvenir.eng.in" >"$dir/olvenir.eng"
  else
    groff -t -man -Tascii -P-cbou "$tree/doc/olvenir.6" | sed 's/$/\r/' >"$dir/olvenir.txt"
  fi
  echo "$out/stage-$target"
}

# tarball STAGED ARCHIVE: the folder NAME in STAGED as a gzipped tar file.
tarball() {
  tar -C "$1" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --mode='u=rwX,go=rX' --format=gnu -cf - "$name" | gzip -9n >"$2"
}

# zipfile STAGED ARCHIVE: the same as a zip file, made by python's zipfile so that every field
# of every entry is set here.
zipfile() {
  python3 - "$1" "$name" "$2" <<'EOF'
import os, sys, time, zipfile
staged, name, archive = sys.argv[1:]
stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
def entry(path, mode):
    info = zipfile.ZipInfo(path, stamp)
    info.create_system = 3  # the mode bits below are Unix ones
    info.external_attr = mode << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info
with zipfile.ZipFile(archive, "w") as z:
    z.writestr(entry(name + "/", 0o40755), b"")
    for file in sorted(os.listdir(os.path.join(staged, name))):
        with open(os.path.join(staged, name, file), "rb") as f:
            z.writestr(entry(name + "/" + file, 0o100644), f.read(), compresslevel=9)
EOF
}

# debian TARGET: the Debian package of the build of TARGET, in OUT.
debian() {
  (cd "$out/build-$1" && cpack -G DEB -B "$out/deb-$1" >/dev/null)
  mv "$out/deb-$1"/olvenir_*.deb "$out/"
  rm -rf "$out/deb-$1"
}

# The source archive: the last commit's files, as git stores them, under one folder.
[[ -d $tree/.git || -f $tree/.git ]] || { echo "release: the source archive is made from git: $tree is no work tree" >&2; exit 1; }
git -C "$tree" archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$out/$name.tar.gz"

strip_flags=-s
build linux-x86_64 -DCMAKE_EXE_LINKER_FLAGS=-static -DCMAKE_EXE_LINKER_FLAGS_RELEASE="$strip_flags"
build linux-aarch64 -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/linux-aarch64.cmake" -DCMAKE_EXE_LINKER_FLAGS_RELEASE="$strip_flags"
build windows-x86_64 -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/windows-x86_64.cmake" \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE="$strip_flags -Wl,--no-insert-timestamp"
# The packages' programs: linked with Debian's shared libraries, with Debian's flags.
build deb-amd64 -DOLVENIR_DEBIAN_BUILD_FLAGS=ON
build deb-arm64 -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/linux-aarch64.cmake" -DCMAKE_EXE_LINKER_FLAGS= \
  -DOLVENIR_DEBIAN_BUILD_FLAGS=ON

# The book is the same file whichever build makes it; the native one does.
(cd "$out" && rm -f olvenir.bk &&
  build-linux-x86_64/olvenir --make-book --format=txt -f "$tree/tests/data/book/openings.txt" -o olvenir.bk >/dev/null)

cd "$out"
rm -f "$name"-*.tar.gz "$name"-*.zip olvenir_*.deb SHA256SUMS
linux_runtime=(libc.a libm.a libstdc++.a libgcc.a libgcc_eh.a)
tarball "$(stage linux-x86_64 "$out/build-linux-x86_64/olvenir" g++ "${linux_runtime[@]}")" "$name-linux-x86_64.tar.gz"
tarball "$(stage linux-aarch64 "$out/build-linux-aarch64/olvenir" aarch64-linux-gnu-g++ "${linux_runtime[@]}")" \
  "$name-linux-aarch64.tar.gz"
zipfile "$(stage windows-x86_64 "$out/build-windows-x86_64/olvenir.exe" x86_64-w64-mingw32-g++-posix \
  libstdc++.a libgcc.a libgcc_eh.a libwinpthread.a libmingwex.a libmingw32.a libmsvcrt.a)" \
  "$out/$name-windows-x86_64.zip"
debian deb-amd64
debian deb-arm64
sha256sum "$name".tar.gz "$name"-*.tar.gz "$name"-*.zip olvenir_*.deb >SHA256SUMS
cat SHA256SUMS
