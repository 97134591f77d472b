#!/usr/bin/env bash
# Start-up: builds quorrin-flip and the floor in build/bench (as bench/e2e.sh does), makes a selection
# as the host hands it over (bench/gen_host.py: CP932, 50 texts, about 4.5 KB) and times the two
# side by side with bench/startup.py (PAIRS pairs, 31 by default).
#   usage: bash bench/startup.sh [TEXTS]
# Under Wine, with the Windows builds (cmake --preset windows, and the floor built with
#   i686-w64-mingw32-g++-posix -O2 -std=c++20 -msse2 -mfpmath=sse -static -o floor.exe bench/floor.cpp):
#   wineserver -p; WINE=1 FLOOR=floor.exe python3 bench/startup.py FILE build/windows/cli/quorrin-flip.exe
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/bench
bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORRIN_BUILD_BENCH=ON -DQUORRIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 2 --target quorrin-flip quorrin_floor >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/gen_host.py "$work/JWC_TEMP.TXT" "${1:-50}"
python3 bench/startup.py "$work/JWC_TEMP.TXT" "$build/cli/quorrin-flip"
