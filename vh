#!/usr/bin/env bash
# One entry point for players and developers:
#   ./vh play [game args...]   set up, build the game and its resources, start it in a window
#   ./vh test                  set up, build with sanitizers, run every test
#   ./vh bench [filter]        build the benchmarks and run them
#   ./vh soak SEEDS ACTIONS [FIRST]
#                              the random player under the sanitizers: SEEDS
#                              seeds from FIRST (default 1), ACTIONS actions
#                              each, each from the walkthrough cut at a line of
#                              its own; prints totals
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
JOBS=$(nproc)

cmd=${1:-play}
shift || true

configure() { # dir buildtype sanitize
  local dir=$1 type=$2 san=$3
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DVH_SANITIZE="$san" >/dev/null
  fi
}

case "$cmd" in
  play)
    "$ROOT/setup.sh"
    configure build/game RelWithDebInfo OFF
    cmake --build build/game -j "$JOBS" --target vesperhall resources
    exec build/game/app/vesperhall --resources build/game/resources "$@"
    ;;
  test)
    "$ROOT/setup.sh"
    configure build/test Debug ON
    cmake --build build/test -j "$JOBS"
    export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build/test -j "$JOBS" --output-on-failure --timeout 600
    ;;
  bench)
    "$ROOT/setup.sh"
    configure build/bench Release OFF
    cmake --build build/bench -j "$JOBS" --target vh_bench resources
    export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    exec build/bench/bench/vh_bench ${1:+--benchmark_filter="$1"}
    ;;
  soak)
    seeds=${1:-}
    actions=${2:-}
    first=${3:-1}
    if ! [[ "$seeds" =~ ^[1-9][0-9]{0,8}$ && "$actions" =~ ^[1-9][0-9]{0,11}$ && "$first" =~ ^[1-9][0-9]{0,8}$ && $# -le 3 ]]; then
      echo "usage: ./vh soak SEEDS ACTIONS [FIRST] (whole numbers above 0; FIRST, the first seed, 1 by default)" >&2
      exit 2
    fi
    if (( first + seeds - 1 > 4294967295 )); then
      echo "usage: ./vh soak SEEDS ACTIONS [FIRST]: the seeds go past 4294967295" >&2
      exit 2
    fi
    "$ROOT/setup.sh"
    configure build/test Debug ON
    cmake --build build/test -j "$JOBS" --target test_monkey resources
    export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export VH_SOAK_SEEDS="$seeds" VH_SOAK_ACTIONS="$actions" VH_SOAK_FIRST="$first"
    exec build/test/test_monkey --gtest_also_run_disabled_tests --gtest_filter=MonkeyTest.DISABLED_Soak
    ;;
  *)
    echo "usage: ./vh play|test|bench|soak" >&2
    exit 2
    ;;
esac
