#!/usr/bin/env bash
# Sanitizers asked for the usual way, in CMAKE_CXX_FLAGS as distributions and users pass them rather
# than through QUORRIN_SANITIZE, must still give a working quorrin-flip: a static program cannot carry
# the sanitizer's run-time library and died on any input. Configures such a build in a folder of its
# own, builds quorrin-flip alone, and checks that it writes the release build's bytes for every flip
# type on the bundled example. Assumes the release preset is built (scripts/test-all.sh builds it first).
#   usage: bash scripts/check-sanitize-flags.sh [COMPILER]    (default clang++)
set -euo pipefail
cd "$(dirname "$0")/.."

cxx=${1:-clang++}
build=build/sanitize-flags-$(basename "$cxx" | tr + x)
release=build/release/cli/quorrin-flip
example=examples/JWC_TEMP.TXT

if [ ! -x "$release" ]; then
  echo "check-sanitize-flags: $release is missing; build the release preset first" >&2
  exit 1
fi

# Tests off: quorrin-flip alone is built, and the configure step need not look for GoogleTest.
if ! configure_log=$(CXX=$cxx cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined" -DQUORRIN_BUILD_TESTS=OFF -DQUORRIN_INSTALL=OFF); then
  echo "$configure_log" >&2
  exit 1
fi
if ! grep -q 'quorrin-flip is linked dynamically' <<<"$configure_log"; then
  echo "check-sanitize-flags: the configure step did not say that quorrin-flip is linked dynamically" >&2
  exit 1
fi
cmake --build "$build" --target quorrin-flip -j "${QUORRIN_JOBS:-$(nproc)}" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=0
for type in lr ud both; do
  cp "$example" "$work/in.txt"
  "$release" --type "$type" -o "$work/release-$type.txt" "$work/in.txt"
  status=0
  "$build/cli/quorrin-flip" --type "$type" -o "$work/sanitized-$type.txt" "$work/in.txt" 2>"$work/stderr" || status=$?
  if [ "$status" -ne 0 ] || [ -s "$work/stderr" ]; then
    echo "check-sanitize-flags: --type $type: exit $status" >&2
    cat "$work/stderr" >&2
    failed=1
  elif ! cmp -s "$work/release-$type.txt" "$work/sanitized-$type.txt"; then
    echo "check-sanitize-flags: --type $type: the bytes differ from the release build's" >&2
    failed=1
  else
    echo "--type $type: $(wc -c <"$work/sanitized-$type.txt") bytes, the same as the release build's"
  fi
done
exit "$failed"
