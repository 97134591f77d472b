#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset: clang, AddressSanitizer + UndefinedBehaviorSanitizer) and
# runs each tests/fuzz/fuzz_<name>.cpp for FUZZ_SECONDS (default 60) over a scratch copy of its seed
# corpus tests/fuzz/corpus/<name>/, so the committed corpus is never written. Optional beside a
# target: <name>.dict (a libFuzzer dictionary) and <name>.options (extra libFuzzer flags on one line).
# Any crash, sanitizer report, leak or timeout fails the run; the input is left as
# tests/fuzz/crash-* (or leak-*, timeout-*) for reproduction: build/fuzz/tests/fuzz/fuzz_<name> FILE.
# Inputs kept under regressions/<name>/ (past findings) are replayed once each before fuzzing.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-60}
jobs=${QUORRIN_JOBS:-2}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

scratch=tests/fuzz/corpus-run
rm -rf "$scratch"
failed=()
for src in tests/fuzz/fuzz_*.cpp; do
  target=$(basename "$src" .cpp)
  name=${target#fuzz_}
  binary="build/fuzz/tests/fuzz/$target"
  if [ ! -x "$binary" ]; then
    # A target whose library is not part of this build (fuzz_settings needs the window).
    printf '\n--- %s: not built here, skipped\n' "$target"
    continue
  fi
  # Every past finding is replayed first: each file of regressions/<name>/ runs once.
  if [ -d "tests/fuzz/regressions/$name" ] && [ -n "$(ls -A "tests/fuzz/regressions/$name")" ]; then
    printf '\n--- %s: replaying %s regression inputs\n' "$target" "$(ls "tests/fuzz/regressions/$name" | wc -l)"
    if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$binary" tests/fuzz/regressions/"$name"/* 2>&1 | tail -n 5; then
      failed+=("$target (regressions)")
    fi
  fi
  corpus="$scratch/$name"
  mkdir -p "$corpus"
  if [ -d "tests/fuzz/corpus/$name" ]; then cp -R "tests/fuzz/corpus/$name/." "$corpus/"; fi

  args=(-max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1
        -artifact_prefix=tests/fuzz/)
  if [ -f "tests/fuzz/$name.dict" ]; then args+=(-dict="tests/fuzz/$name.dict"); fi
  if [ -f "tests/fuzz/$name.options" ]; then
    read -r -a extra < "tests/fuzz/$name.options"
    args+=("${extra[@]}")
  fi

  printf '\n--- %s: %ss\n' "$target" "$seconds"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$binary" "${args[@]}" "$corpus" 2>&1 | tail -n 40; then
    failed+=("$target")
  fi
done
rm -rf "$scratch"

if ((${#failed[@]})); then
  echo "fuzz targets failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz targets passed"
