# Shared by scripts/fuzz.sh and scripts/fuzz-smoke.sh (sourced from the repository's root).
#
# The fuzz build: clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, in
# build-fuzz/. Findings and corpora are kept in fuzz-work/, which the repository ignores.

# Limits every run keeps: one second per input, a process of at most 2 GB (the sanitizers' shadow
# memory and Qt come first) and no single allocation beyond 64 MB; inputs up to 256 KB.
FUZZ_LIMITS=(-timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=64 -max_len=262144)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-14/bin/llvm-symbolizer}

fuzz_build() {
  scripts/deps.sh --fuzz >&2
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIVO_FUZZ=ON \
    -DKIVO_TESTS=OFF >/dev/null
  cmake --build build-fuzz -j2 >&2
}

# The fuzz targets built, by name (fuzz-NAME -> NAME).
fuzz_targets() {
  for f in build-fuzz/fuzz-*; do
    [ -f "$f" ] && [ -x "$f" ] && basename "$f" | sed 's/^fuzz-//'
  done
}

# fuzz_seeds TARGET DIR: the target's start inputs from the sample projects, and the fixtures of
# what fuzzing found before (tests/fixtures/fuzz/TARGET).
fuzz_seeds() {
  local target=$1 dir=$2
  mkdir -p "$dir"
  if [ ! -d fuzz-work/samples ]; then
    build-fuzz/kivotek-batch demo fuzz-work/samples >/dev/null
  fi
  build-fuzz/fuzz-"$target" --make-seeds "$PWD/fuzz-work/samples" "$dir"
  if [ -d tests/fixtures/fuzz/"$target" ]; then
    cp tests/fixtures/fuzz/"$target"/* "$dir"/ 2>/dev/null || true
  fi
}
