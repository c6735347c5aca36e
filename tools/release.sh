#!/usr/bin/env bash
# Builds the release archives of this version from fresh builds in OUT (default release/):
#   olvenir-VERSION-linux-x86_64.tar.gz    the engine (static, optimised), manual page
#   olvenir-VERSION-linux-aarch64.tar.gz   the same for 64-bit ARM (static, portable code)
#   olvenir-VERSION-windows-x86_64.zip     olvenir.exe (static, needs only Windows' DLLs)
#   SHA256SUMS                             the sums of the three, as sha256sum -c reads them
# Each archive holds one folder olvenir-VERSION with the program, README.md, the sample game
# collection and the book built from it (so the folder can serve as the engine's working
# folder as it is). Needs the cross compilers (g++-mingw-w64-x86-64-posix,
# g++-aarch64-linux-gnu) besides the native tools; zip is not needed.
#   tools/release.sh [OUT]
set -euo pipefail
tree=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$tree/release}" && cd "${1:-$tree/release}" && pwd)
version=$(sed -n 's/^project(olvenir VERSION \([0-9.]*\).*/\1/p' "$tree/CMakeLists.txt")
[[ -n $version ]] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
name=olvenir-$version

# build TARGET [CMAKE_ARGS...]: a fresh release build of the engine in OUT/build-TARGET.
build() {
  local target=$1
  shift
  rm -rf "$out/build-$target"
  cmake -S "$tree" -B "$out/build-$target" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
  cmake --build "$out/build-$target" --target olvenir
}

# stage TARGET PROGRAM: the archive's folder, in OUT/stage-TARGET/NAME.
stage() {
  local dir=$out/stage-$1/$name
  rm -rf "$out/stage-$1"
  mkdir -p "$dir"
  cp "$2" "$tree/README.md" "$tree/tests/data/book/openings.txt" "$dir/"
  cp "$out/olvenir.bk" "$dir/"
  [[ $1 == linux-* ]] && cp "$tree/doc/olvenir.6" "$dir/"
  echo "$out/stage-$1"
}

build linux-x86_64 -DCMAKE_EXE_LINKER_FLAGS=-static
build linux-aarch64 -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/linux-aarch64.cmake"
build windows-x86_64 -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/windows-x86_64.cmake"

# The book is the same file whichever build makes it; the native one does.
(cd "$out" && rm -f olvenir.bk &&
  build-linux-x86_64/olvenir --make-book --format=txt -f "$tree/tests/data/book/openings.txt" -o olvenir.bk >/dev/null)

cd "$out"
rm -f "$name"-*.tar.gz "$name"-*.zip SHA256SUMS
for target in linux-x86_64 linux-aarch64; do
  staged=$(stage $target "$out/build-$target/olvenir")
  tar -C "$staged" --owner=0 --group=0 -czf "$name-$target.tar.gz" "$name"
done
staged=$(stage windows-x86_64 "$out/build-windows-x86_64/olvenir.exe")
(cd "$staged" && cmake -E tar cf "$out/$name-windows-x86_64.zip" --format=zip "$name")
sha256sum "$name"-*.tar.gz "$name"-*.zip >SHA256SUMS
cat SHA256SUMS
