#!/usr/bin/env bash
# Builds the release files of this version from fresh builds in OUT (default release/):
#   olvenir-VERSION-linux-x86_64.tar.gz    the engine (static, optimised), manual page, plugin file
#   olvenir-VERSION-linux-aarch64.tar.gz   the same for 64-bit ARM (static, portable code)
#   olvenir-VERSION-windows-x86_64.zip     olvenir.exe (static, needs only Windows' DLLs), the
#                                          manual page as text, every text file in CR LF
#   olvenir_VERSION_amd64.deb, olvenir_VERSION_arm64.deb   the Debian packages of the two
#   SHA256SUMS                             the sums of all five, as sha256sum -c reads them
# Each archive holds one folder olvenir-VERSION with the program, README.txt on what is there,
# INSTALL.txt on setting it up on that platform, the licence COPYING, the sample game
# collection and the book built from it (so the folder can serve as the engine's working
# folder as it is).
#
# The same commit built with the same tools gives the same bytes: every file carries the
# commit's time (SOURCE_DATE_EPOCH, when it is not set already), the entries go in name order
# with fixed owners and modes, gzip stores no name or time, the programs are stripped and the
# Windows program's header has no link time. Run it twice and compare SHA256SUMS to check.
#
# Needs the cross compilers (g++-mingw-w64-x86-64-posix, g++-aarch64-linux-gnu), groff (for the
# text manual page), python3 (for the zip) and git.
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
  cmake --build "$out/build-$target" --target olvenir $([[ $target == linux-* ]] && echo olvenir_manual_gz)
}

# text FILE PLATFORM: FILE with the lines of the other platform left out, the version filled
# in, and on Windows in CR LF.
text() {
  local other=windows
  [[ $2 == windows ]] && other=linux
  sed -e "/^\[$other\]/d" -e "s/^\[$2\]//" -e "s/@VERSION@/$version/g" "$1" |
    if [[ $2 == windows ]]; then sed 's/$/\r/'; else cat; fi
}

# stage TARGET PROGRAM: the archive's folder, in OUT/stage-TARGET/NAME.
stage() {
  local target=$1 platform=${1%%-*}
  local dir=$out/stage-$target/$name
  rm -rf "$out/stage-$target"
  mkdir -p "$dir"
  cp "$2" "$out/olvenir.bk" "$dir/"
  text "$tree/packaging/archive/README.txt.in" "$platform" >"$dir/README.txt"
  text "$tree/packaging/archive/INSTALL-$platform.txt" "$platform" >"$dir/INSTALL.txt"
  text "$tree/COPYING" "$platform" >"$dir/COPYING"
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

strip_flags=-s
build linux-x86_64 -DCMAKE_EXE_LINKER_FLAGS=-static -DCMAKE_EXE_LINKER_FLAGS_RELEASE="$strip_flags"
build linux-aarch64 -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/linux-aarch64.cmake" -DCMAKE_EXE_LINKER_FLAGS_RELEASE="$strip_flags"
build windows-x86_64 -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/windows-x86_64.cmake" \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE="$strip_flags -Wl,--no-insert-timestamp"

# The book is the same file whichever build makes it; the native one does.
(cd "$out" && rm -f olvenir.bk &&
  build-linux-x86_64/olvenir --make-book --format=txt -f "$tree/tests/data/book/openings.txt" -o olvenir.bk >/dev/null)

cd "$out"
rm -f "$name"-*.tar.gz "$name"-*.zip olvenir_*.deb SHA256SUMS
for target in linux-x86_64 linux-aarch64; do
  tarball "$(stage $target "$out/build-$target/olvenir")" "$name-$target.tar.gz"
  debian $target
done
zipfile "$(stage windows-x86_64 "$out/build-windows-x86_64/olvenir.exe")" "$out/$name-windows-x86_64.zip"
sha256sum "$name"-*.tar.gz "$name"-*.zip olvenir_*.deb >SHA256SUMS
cat SHA256SUMS
