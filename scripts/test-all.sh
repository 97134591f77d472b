#!/usr/bin/env bash
# Runs every test of the project on a fresh Debian machine: installs what is missing, builds the
# native release and sanitizer presets and runs their tests, cross-builds for Windows and runs the
# Windows suites under Wine, and runs the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${QUORRIN_JOBS:-$(nproc)}

bash scripts/install-deps.sh

stage() { printf '\n=== %s\n' "$*"; }

stage "native release build and tests"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

stage "Quorrin in other projects: add_subdirectory of the sources, find_package of the installed build"
bash tests/consumers/run.sh build/release

stage "Python package: wheel installed into a new virtual environment, its tests and the example transforms"
bash scripts/test-python.sh build/release

stage "AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

stage "sanitizers given in CMAKE_CXX_FLAGS (clang): quorrin-flip links dynamically and writes the release bytes"
bash scripts/check-sanitize-flags.sh clang++

stage "Windows cross build (mingw-w64)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

stage "Windows 64-bit cross build of the C interface (mingw-w64 x86-64): quorrin.dll, its C test program, the win_amd64 wheel"
cmake --preset windows64 >/dev/null
cmake --build --preset windows64 -j "$jobs"

stage "the C interface's DLLs under Wine: a C program calls every function (32-bit, 64-bit)"
bash tests/wine/capi.sh build/windows build/windows64

if [ -f tests/wine/run.sh ]; then
  stage "Windows program under Wine"
  bash tests/wine/run.sh build/windows
fi

if [ -f tests/wine/locked.sh ]; then
  stage "exchange file locked by another program, under Wine"
  bash tests/wine/locked.sh build/windows
fi

if [ -f tests/math/run.sh ]; then
  stage "correctly rounded sin, cos, atan2, hypot against mpmath (a million random arguments each)"
  bash tests/math/run.sh build/release
fi

if [ -f tests/fuzz/run.sh ]; then
  stage "fuzz targets (bounded)"
  bash tests/fuzz/run.sh
fi

stage "all tests passed"
