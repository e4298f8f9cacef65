#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite: a plain build,
# then AddressSanitizer+UndefinedBehaviorSanitizer, ThreadSanitizer for the
# threaded tests, and every fuzz target over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps

jobs=$(nproc)
# Paths inside the checkout are hashed relative to it, so a fresh clone at any
# path reuses the compiler cache of earlier runs.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

stage() { printf '\n=== %s ===\n' "$*"; }

stage "plain build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

stage "address and undefined behaviour sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DRAVSET2_SANITIZE="address;undefined" -DRAVSET2_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

stage "thread sanitizer (threaded tests)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DRAVSET2_SANITIZE=thread -DRAVSET2_BENCH=OFF -DRAVSET2_GUI=OFF >/dev/null
cmake --build build-tsan -j"$jobs"
ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L threads

stage "fuzz targets over their seed corpora"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRAVSET2_FUZZ=ON -DRAVSET2_SANITIZE="address;undefined" -DRAVSET2_TESTS=OFF \
  -DRAVSET2_GUI=OFF -DRAVSET2_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs"
ctest --test-dir build-fuzz --output-on-failure -j"$jobs"
