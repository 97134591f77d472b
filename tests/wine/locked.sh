#!/usr/bin/env bash
# The exchange file locked by another program, under Wine: hold.exe keeps JWC_TEMP.TXT open with no
# sharing, or sharing reading only, while quorrin-flip.exe, the window's save path (fault_save.exe:
# OpenTempFile, flip, S_EntAll, SaveTempFile, as on OK) and then the real Quorrin.exe, placed in that
# folder and closed with OK (Enter) on a private X server, run beside it. The window must show the
# selection it could read (none when even reading is refused) and end by itself. Afterwards the file
# must hold the host's bytes and nothing may be left in the folder but the program and its settings
# file. Ends with "N passed, M failed".
#   usage: tests/wine/locked.sh WINDOWS_BUILD_DIR      (after cmake --build --preset windows)
set -uo pipefail

SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:?usage: tests/wine/locked.sh WINDOWS_BUILD_DIR}" && pwd)
WORK="$BUILD/wine-locked"
FLIP="$BUILD/cli/quorrin-flip.exe"
EXE="$BUILD/app/Quorrin.exe"
FIXTURE="$SRC/tests/wine/fixture/JWC_TEMP.TXT"
BOM=$'\xEF\xBB\xBF'

for f in "$EXE" "$FLIP"; do
  [ -f "$f" ] || { echo "missing $f: build the windows preset first" >&2; exit 1; }
done
for tool in wine wineboot wineserver Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done

passed=0
failed=0
ok() { passed=$((passed + 1)); echo "  ok    $*"; }
bad() { failed=$((failed + 1)); echo "  FAIL  $*"; }

rm -rf "$WORK"
mkdir -p "$WORK"
holder=""
app_pid=""
xvfb_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  [ -d "$WORK/prefix" ] && timeout 30 wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

# shellcheck source=tests/wine/poll.sh
source "$SRC/tests/wine/poll.sh"

CXX=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
"$CXX" -std=c++20 -O1 -municode -static -o "$WORK/hold.exe" "$SRC/tests/wine/hold.cpp" || exit 1
"$CXX" -std=c++20 -O1 -static -I"$SRC" -o "$WORK/fault_save.exe" "$SRC/tests/faults/fault_save.cpp" \
  "$BUILD/flip/libquorrin_flip.a" "$BUILD/exchange/libquorrin_exchange.a" "$BUILD/util/libquorrin_util.a" \
  "$BUILD/platform/libquorrin_platform.a" || exit 1
"$CXX" -std=c++20 -O1 -municode -static -o "$WORK/inspect.exe" "$SRC/tests/wine/inspect.cpp" -lversion -lgdi32 || exit 1

start_xvfb 1024x768x24
new_wine_prefix 300 120
# One virtual desktop, as in run.sh: the window becomes the foreground one and takes the keys.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x600 /f >/dev/null 2>&1
timeout 120 wineserver -w

inspect() { timeout 60 wine "$WORK/inspect.exe" "$@"; }
has_focus() { [ "$(inspect focus)" != "none" ]; }
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
# The label under the radio group: "文字：" and the number of texts the window read.
label() { inspect tree | sed -n 's/^    Static "\(.*\)" at .*/\1/p'; }
# What the label shows when the whole fixture was read, as the window test expects it.
LABEL_READ=$(sed -n 's/^    Static "\(.*\)" at .*/\1/p' "$SRC/tests/wine/expected-tree.txt")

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
  [ -n "$holder" ] || return 0
  touch "$WORK/dir/JWC_TEMP.TXT.release"
  wait "$holder" 2>/dev/null
  holder=""
  rm -f "$WORK/dir/JWC_TEMP.TXT.release"
}
kept() { # what
  if cmp -s "$WORK/dir/JWC_TEMP.TXT" "$FIXTURE"; then ok "$1: the host's file is kept"; else bad "$1: the file changed"; fi
  local extra
  extra=$(ls -A "$WORK/dir" | grep -v -x -e JWC_TEMP.TXT -e Quorrin.exe -e Quorrin.dat)
  if [ -z "$extra" ]; then ok "$1: nothing else left in the folder"; else bad "$1: left" $extra; fi
}

# window MODE: Quorrin.exe in the held folder, started from another folder; OK with Enter. It must
# show the selection it could read, end by itself (a Wine crash dialog or a window that stays means
# it never does) and still store its settings, which are not held.
window() {
  local want=$LABEL_READ
  [ "$1" = none ] && want="文字：0"  # reading is refused too: the window works on an empty selection
  cp "$EXE" "$WORK/dir/Quorrin.exe"
  (cd "$WORK" && exec wine "$WORK/dir/Quorrin.exe") >>"$WORK/app.log" 2>&1 &
  app_pid=$!
  if ! inspect wait 60000 >/dev/null; then
    bad "Quorrin.exe: the window did not appear"
  elif ! poll 30 has_focus; then
    bad "Quorrin.exe: the window never took the keyboard focus"
  else
    # The label is set at the end of the show event; a look taken earlier may still find it blank.
    label_is() { [ "$(label)" = "$want" ]; }
    if poll 10 label_is; then ok "Quorrin.exe shows $want"; else bad "Quorrin.exe shows '$(label)', expected '$want'"; fi
    # The other program may let go before the user presses OK: a window that read nothing must
    # still not answer for the selection, or the host would erase it.
    [ "$1" = none ] && release
    xdotool key Return
  fi
  if poll 60 app_gone; then
    local rc=0
    wait "$app_pid" || rc=$?
    if [ "$rc" = 0 ]; then ok "Quorrin.exe: OK ends the program, exit code 0"; else bad "Quorrin.exe: exit code $rc"; fi
  else
    bad "Quorrin.exe did not end by itself (hung or a crash dialog)"
    kill "$app_pid" 2>/dev/null
    timeout 30 wineserver -k 2>/dev/null  # takes hold.exe with it; release() then finds it gone
  fi
  app_pid=""
  if cmp -s "$WORK/dir/Quorrin.dat" <(printf '%s' "${BOM}50"$'\r\n'"50"$'\r\n'"0"$'\r\n'); then
    ok "Quorrin.exe: the settings file holds 50, 50, 0"
  else
    bad "Quorrin.exe: the settings file is missing or wrong"
  fi
}

for mode in none read; do
  echo "JWC_TEMP.TXT held open by another program, sharing: $mode"
  rm -rf "$WORK/dir"
  mkdir "$WORK/dir"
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
  window "$mode"
  release
  kept "sharing $mode"
done

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
