#!/bin/bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers)
# in BUILD_DIR/fuzz-smoke and runs each one for a short fixed time on its seed corpus, so the
# targets keep building and the corpora keep passing. Skips, saying so, when clang or
# libFuzzer is missing. Long fuzzing sessions are the same command with more seconds:
#   FUZZ_SECONDS=1800 bash tests/scripts/fuzz_smoke.sh build .
#
# usage: fuzz_smoke.sh BUILD_DIR SOURCE_DIR
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
SECONDS_PER_TARGET=${FUZZ_SECONDS:-30}
OUT=$BUILD/fuzz-smoke

fail() { echo "fuzz_smoke: $*" >&2; exit 1; }

CXX_FUZZ=$(command -v clang++ || command -v clang++-14 || true)
CC_FUZZ=$(command -v clang || command -v clang-14 || true)
if [ -z "$CXX_FUZZ" ] || [ -z "$CC_FUZZ" ]; then
  echo "fuzz_smoke: SKIPPED: clang not found (apt-get install clang libclang-rt-14-dev)"
  exit 0
fi
mkdir -p "$OUT" || fail "cannot create $OUT"
probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
if ! echo "$probe" | "$CXX_FUZZ" -x c++ -fsanitize=fuzzer,address - -o "$OUT/probe" 2>"$OUT/probe.log"; then
  echo "fuzz_smoke: SKIPPED: $CXX_FUZZ cannot link libFuzzer (apt-get install libclang-rt-14-dev)"
  exit 0
fi

# At the lowest priority: the test run plays timed games beside this, and they must not lose
# on time to a compiler or a fuzzer.
NICE=(nice -n 19)
CC=$CC_FUZZ CXX=$CXX_FUZZ cmake -S "$SOURCE" -B "$OUT/build" -G Ninja -DOLVENIR_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$OUT/configure.log" 2>&1 || { cat "$OUT/configure.log"; fail "configure failed"; }
"${NICE[@]}" cmake --build "$OUT/build" --target fuzz_targets >"$OUT/build.log" 2>&1 || { tail -40 "$OUT/build.log"; fail "build failed"; }

status=0
for corpus in "$SOURCE"/fuzz/corpus/*/; do
  target=$(basename "$corpus")
  binary=$OUT/build/fuzz/$target
  [ -x "$binary" ] || fail "no target built for corpus $target"
  # New inputs go to a scratch corpus; the one in the repository is only read.
  work=$OUT/corpus/$target
  mkdir -p "$work" "$OUT/artifacts"
  options=(-max_total_time="$SECONDS_PER_TARGET" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$OUT/artifacts/$target-")
  [ -f "$SOURCE/fuzz/$target.dict" ] && options+=(-dict="$SOURCE/fuzz/$target.dict")
  [ "$target" = command_fuzz ] && options+=(-max_len=4096)
  log=$OUT/$target.log
  if "${NICE[@]}" "$binary" "${options[@]}" "$work" "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_smoke: $target: ${runs:-?} runs in ${SECONDS_PER_TARGET} s, no finding"
  else
    echo "fuzz_smoke: $target: FINDING (input saved under $OUT/artifacts/)"
    grep -v '^#\|^INFO\|NEW_FUNC' "$log" | head -60
    status=1
  fi
done
exit $status
