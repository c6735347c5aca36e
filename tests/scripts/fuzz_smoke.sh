#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers)
# in BUILD_DIR/fuzz-smoke and runs each one for a short time on its seed corpus, so the
# targets keep building and the corpora keep passing. The targets run side by side, as many at
# once as there are cores; with fewer cores than targets each gets less time, so the fuzzing
# takes about 30 seconds in all. Skips (status 77), saying so, when clang or libFuzzer is
# missing. Long fuzzing sessions set the seconds per target (and FUZZ_JOBS the targets at once):
#   FUZZ_SECONDS=1800 bash tests/scripts/fuzz_smoke.sh build .
#
# usage: fuzz_smoke.sh BUILD_DIR SOURCE_DIR
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
OUT=$BUILD/fuzz-smoke
SKIP=77
WALL_SECONDS=30        # the whole fuzzing, when FUZZ_SECONDS does not say
MIN_SECONDS=10         # per target: the seed corpus is read and some inputs are tried

fail() { echo "fuzz_smoke: $*" >&2; exit 1; }

CXX_FUZZ=$(command -v clang++ || command -v clang++-14 || true)
CC_FUZZ=$(command -v clang || command -v clang-14 || true)
if [ -z "$CXX_FUZZ" ] || [ -z "$CC_FUZZ" ]; then
  echo "fuzz_smoke: SKIPPED: clang not found (apt-get install clang libclang-rt-14-dev)"
  exit $SKIP
fi
mkdir -p "$OUT" || fail "cannot create $OUT"
probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
if ! echo "$probe" | "$CXX_FUZZ" -x c++ -fsanitize=fuzzer,address - -o "$OUT/probe" 2>"$OUT/probe.log"; then
  echo "fuzz_smoke: SKIPPED: $CXX_FUZZ cannot link libFuzzer (apt-get install libclang-rt-14-dev)"
  exit $SKIP
fi

# At the lowest priority: the test run plays timed games beside this, and they must not lose
# on time to a compiler or a fuzzer.
NICE=(nice -n 19)
CC=$CC_FUZZ CXX=$CXX_FUZZ cmake -S "$SOURCE" -B "$OUT/build" -G Ninja -DOLVENIR_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOLVENIR_WERROR="${OLVENIR_WERROR:-OFF}" >"$OUT/configure.log" 2>&1 || { cat "$OUT/configure.log"; fail "configure failed"; }
"${NICE[@]}" cmake --build "$OUT/build" --target fuzz_targets >"$OUT/build.log" 2>&1 || { tail -40 "$OUT/build.log"; fail "build failed"; }

targets=()
for corpus in "$SOURCE"/fuzz/corpus/*/; do
  target=$(basename "$corpus")
  [ -x "$OUT/build/fuzz/$target" ] || fail "no target built for corpus $target"
  targets+=("$target")
done
cores=$(nproc 2>/dev/null || echo 1)
jobs=${FUZZ_JOBS:-$(( cores < ${#targets[@]} ? cores : ${#targets[@]} ))}
(( jobs >= 1 )) || jobs=1
waves=$(( (${#targets[@]} + jobs - 1) / jobs ))
seconds=${FUZZ_SECONDS:-$(( WALL_SECONDS / waves > MIN_SECONDS ? WALL_SECONDS / waves : MIN_SECONDS ))}

# fuzz TARGET: one run on the target's seed corpus; new inputs go to a scratch corpus, the one in
# the repository is only read. The log is OUT/TARGET.log.
fuzz() {
  local target=$1
  local work=$OUT/corpus/$target
  mkdir -p "$work" "$OUT/artifacts"
  local options=(-max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$OUT/artifacts/$target-")
  [ -f "$SOURCE/fuzz/$target.dict" ] && options+=(-dict="$SOURCE/fuzz/$target.dict")
  [ "$target" = command_fuzz ] && options+=(-max_len=4096)
  "${NICE[@]}" "$OUT/build/fuzz/$target" "${options[@]}" "$work" "$SOURCE/fuzz/corpus/$target" >"$OUT/$target.log" 2>&1
}

echo "fuzz_smoke: ${#targets[@]} targets, $jobs at once, $seconds s each"
# Each target's status, once its run has ended.
declare -A pid status_of
running=()
finish_oldest() {
  local target=${running[0]}
  wait "${pid[$target]}"
  status_of[$target]=$?
  running=("${running[@]:1}")
}
for target in "${targets[@]}"; do
  (( ${#running[@]} < jobs )) || finish_oldest
  fuzz "$target" &
  pid[$target]=$!
  running+=("$target")
done
while (( ${#running[@]} )); do finish_oldest; done

status=0
for target in "${targets[@]}"; do
  log=$OUT/$target.log
  if (( status_of[$target] == 0 )); then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_smoke: $target: ${runs:-?} runs in $seconds s, no finding"
  else
    echo "fuzz_smoke: $target: FINDING (input saved under $OUT/artifacts/)"
    grep -v '^#\|^INFO\|NEW_FUNC' "$log" | head -60
    status=1
  fi
done
exit $status
