#!/usr/bin/env bash
# The exchange file locked by another program, under Wine: hold.exe keeps JWC_TEMP.TXT open with no
# sharing, or sharing reading only, while quorrin-flip.exe and the window's save path (fault_save.exe:
# OpenTempFile, flip, S_EntAll, SaveTempFile, as on OK) run beside it. Afterwards the file must hold
# the host's bytes and nothing else may be left in the folder. Ends with "N passed, M failed".
#   usage: tests/wine/locked.sh WINDOWS_BUILD_DIR      (after cmake --build --preset windows)
set -uo pipefail

SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:?usage: tests/wine/locked.sh WINDOWS_BUILD_DIR}" && pwd)
WORK="$BUILD/wine-locked"
FLIP="$BUILD/cli/quorrin-flip.exe"
FIXTURE="$SRC/tests/wine/fixture/JWC_TEMP.TXT"

passed=0
failed=0
ok() { passed=$((passed + 1)); echo "  ok    $*"; }
bad() { failed=$((failed + 1)); echo "  FAIL  $*"; }

rm -rf "$WORK"
mkdir -p "$WORK/dir"
holder=""
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  [ -d "$WORK/prefix" ] && timeout 30 wineserver -k 2>/dev/null
}
trap cleanup EXIT

CXX=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
"$CXX" -std=c++20 -O1 -municode -static -o "$WORK/hold.exe" "$SRC/tests/wine/hold.cpp" || exit 1
"$CXX" -std=c++20 -O1 -static -I"$SRC" -o "$WORK/fault_save.exe" "$SRC/tests/faults/fault_save.cpp" \
  "$BUILD/app/libquorrin_flip.a" "$BUILD/libquorrin_exchange.a" || exit 1

export WINEPREFIX="$WORK/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8
timeout 300 wineboot -i >"$WORK/wineboot.log" 2>&1
timeout 120 wineserver -w

# hold MODE: starts hold.exe on the folder's JWC_TEMP.TXT and waits (deadline 60 s) until it holds it.
hold() {
  rm -f "$WORK/dir/JWC_TEMP.TXT.release" "$WORK/hold.out"
  (cd "$WORK/dir" && exec wine "$WORK/hold.exe" JWC_TEMP.TXT "$1") >"$WORK/hold.out" 2>&1 &
  holder=$!
  local end=$((SECONDS + 60))
  until grep -q held "$WORK/hold.out" 2>/dev/null; do
    ((SECONDS < end)) && kill -0 "$holder" 2>/dev/null || { bad "hold.exe did not take the file: $(cat "$WORK/hold.out")"; return 1; }
    sleep 0.2
  done
}
release() {
  touch "$WORK/dir/JWC_TEMP.TXT.release"
  wait "$holder" 2>/dev/null
  holder=""
  rm -f "$WORK/dir/JWC_TEMP.TXT.release"
}
kept() { # what
  if cmp -s "$WORK/dir/JWC_TEMP.TXT" "$FIXTURE"; then ok "$1: the host's file is kept"; else bad "$1: the file changed"; fi
  local extra
  extra=$(ls -A "$WORK/dir" | grep -v '^JWC_TEMP.TXT$')
  if [ -z "$extra" ]; then ok "$1: nothing else left in the folder"; else bad "$1: left $extra"; fi
}

for mode in none read; do
  echo "JWC_TEMP.TXT held open by another program, sharing: $mode"
  cp "$FIXTURE" "$WORK/dir/JWC_TEMP.TXT"
  hold "$mode" || continue
  (cd "$WORK/dir" && timeout 120 wine "$FLIP" --type lr JWC_TEMP.TXT) >"$WORK/flip.out" 2>"$WORK/flip.err"
  status=$?
  if [ "$status" = 1 ] && [ "$(wc -l <"$WORK/flip.err")" = 1 ]; then
    ok "quorrin-flip.exe: exit 1, $(iconv -f CP932 -t UTF-8 <"$WORK/flip.err" 2>/dev/null | tr -d '\r')"
  else
    bad "quorrin-flip.exe: exit $status: $(cat "$WORK/flip.err")"
  fi
  word=$(cd "$WORK/dir" && timeout 120 wine "$WORK/fault_save.exe" exchange JWC_TEMP.TXT | tr -d '\r')
  if [ "$word" = failed ]; then ok "the window's save: failed, as it must"; else bad "the window's save: '$word'"; fi
  release
  kept "sharing $mode"
done

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
