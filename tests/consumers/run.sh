#!/usr/bin/env bash
# Quorrin as other projects take it in: built from its sources as part of another project
# (add_subdirectory, which must leave the parent's build type and Quorrin's own products out), and
# installed from a build and found with find_package. Each consumer builds read_back and runs it on a
# selection in CP932; the installed package also gives the C interface to a C program.
#   usage: tests/consumers/run.sh BUILD   (a native build, e.g. build/release, built already)
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "$1" && pwd)
WORK="$BUILD/consumers"
INPUT="$SRC/tests/golden/enc_cp932.txt"
jobs=${QUORRIN_JOBS:-$(nproc)}
rm -rf "$WORK"
mkdir -p "$WORK"

echo "add_subdirectory: Quorrin's sources in another project that names no build type"
cmake -S "$SRC/tests/consumers/subdirectory" -B "$WORK/subdirectory" -G Ninja \
  -DQUORRIN_SOURCE_DIR="$SRC" -DPARENT_BUILD_TYPE= >"$WORK/subdirectory.log"
cmake --build "$WORK/subdirectory" -j "$jobs" >>"$WORK/subdirectory.log"
"$WORK/subdirectory/read_back" "$INPUT" "$WORK/subdirectory.out"

echo "find_package: Quorrin installed from $1"
cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log"
cmake -S "$SRC/tests/consumers/package" -B "$WORK/package" -G Ninja -DCMAKE_PREFIX_PATH="$WORK/prefix" \
  >"$WORK/package.log"
cmake --build "$WORK/package" -j "$jobs" >>"$WORK/package.log"
"$WORK/package/read_back" "$INPUT" "$WORK/package.out"
if [ ! -x "$WORK/package/read_back_c" ]; then
  echo "the installed package gave no Quorrin::c" >&2
  exit 1
fi
"$WORK/package/read_back_c" "$INPUT"
echo "consumers: ok"
