#!/usr/bin/env bash
# The Windows program under Wine, tried as a user would try it: Quorrin.exe runs beside a copy of an
# exchange file written the way the host writes it (code page 932), in a Japanese Wine on a private
# X server. The window is looked at from outside by inspect.exe (a Win32 console helper of ours) and
# driven with real key presses (xdotool); after it closes, the files beside it are compared byte for
# byte with what quorrin-flip.exe writes for the same input. A screenshot of the window is kept in
# BUILD_DIR/wine-suite/shots. Ends with the line "N passed, M failed".
#
# Usage: tests/wine/run.sh WINDOWS_BUILD_DIR      (after cmake --build --preset windows)
set -euo pipefail

SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:?usage: tests/wine/run.sh WINDOWS_BUILD_DIR}" && pwd)
HERE="$SRC/tests/wine"
WORK="$BUILD/wine-suite"
EXE="$BUILD/app/Quorrin.exe"
FLIP="$BUILD/cli/quorrin-flip.exe"
FIXTURE="$HERE/fixture/JWC_TEMP.TXT"
BOM=$'\xEF\xBB\xBF'

for f in "$EXE" "$FLIP"; do
  [ -f "$f" ] || { echo "missing $f: build the windows preset first" >&2; exit 1; }
done
for tool in wine wineboot wineserver Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done

rm -rf "$WORK"
mkdir -p "$WORK/shots" "$WORK/elsewhere" "$WORK/ref"

xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  if [ -d "${WINEPREFIX:-/nonexistent}" ]; then timeout 30 wineserver -k 2>/dev/null || true; fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

passed=0
failed=0
ok() { passed=$((passed + 1)); echo "  ok    $*"; }
bad() { failed=$((failed + 1)); echo "  FAIL  $*"; }
expect_eq() { if [ "$2" == "$3" ]; then ok "$1"; else bad "$1: got [$2], expected [$3]"; fi; }
expect_file() {  # expect_file WHAT FILE EXPECTED_FILE
  if cmp -s "$2" "$3"; then ok "$1"; else bad "$1: $2 differs from $3"; fi
}
expect_bytes() {  # expect_bytes WHAT FILE BYTES
  local want="$WORK/expected.bin"
  printf '%s' "$3" >"$want"
  expect_file "$1" "$2" "$want"
}

# shellcheck source=tests/wine/poll.sh
source "$SRC/tests/wine/poll.sh"

echo "building inspect.exe with the windows build's compiler"
CXX=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
"$CXX" -std=c++20 -O1 -municode -static -o "$WORK/inspect.exe" "$HERE/inspect.cpp" -lversion -lgdi32

# The unit tests and the window tests built for Windows, in a build folder of their own beside the
# given one (kept between runs, so only the first run pays for it).
TESTS_BUILD="$BUILD-tests"
echo "building the Windows test programs in $TESTS_BUILD"
cmake -S "$SRC" -B "$TESTS_BUILD" -G Ninja --toolchain "$SRC/cmake/mingw-w64-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUORRIN_BUILD_TESTS=ON -DQUORRIN_GTEST_SOURCE_DIR=/usr/src/googletest >/dev/null
cmake --build "$TESTS_BUILD" -j "${QUORRIN_JOBS:-2}" --target quorrin_tests quorrin_window_tests >/dev/null

start_xvfb 1024x768x24
new_wine_prefix 300 120
# One virtual desktop: Wine draws the title bars itself and puts windows where they ask to be.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x600 /f >/dev/null 2>&1
timeout 120 wineserver -w

inspect() { timeout 60 wine "$WORK/inspect.exe" "$@"; }
keys() { xdotool key --delay 50 "$@"; }
checks_are() { [ "$(inspect checks)" == "$1" ]; }
has_focus() { [ "$(inspect focus)" != "none" ]; }

# Left out here: the Scale tests, which compare thread CPU times, and Wine's thread clock is too
# coarse for that (they run natively); and two tests reported to their owners: on Windows the ANSI
# decoder follows the system's code page 932 table, which maps the byte 0x80 to U+0080 rather than
# U+FFFD, and std::filesystem::equivalent cannot stat a folder named with a trailing backslash. Two
# tests take the C++ library's from_chars and the C runtime's strtod as the reference for reading
# numbers, and in the 32-bit Windows runtime both are one unit off on some texts ("60578.517450287E29"):
# our reading does not depend on them (NearestDouble), and NearestDouble.* checks it here against
# bit patterns worked out exactly.
run_tests() {  # run_tests NAME EXE [gtest arguments]
  local name=$1 exe=$2 log="$WORK/$1.log" rc=0
  shift 2
  (cd "$(dirname "$exe")" && timeout 300 wine "$exe" "$@") >"$log" 2>&1 || rc=$?
  if [ "$rc" -eq 0 ]; then ok "$name under Wine: $(grep -a 'tests from .* ran' "$log" | tail -n 1)"; else bad "$name under Wine failed (see $log)"; grep -a '^\[  FAILED' "$log" || true; fi
}
echo "Windows unit tests and window tests"
run_tests unit-tests "$TESTS_BUILD/tests/quorrin_tests.exe" \
  --gtest_filter=-Scale.*:TextFileLoad.MalformedSequencesBecomeReplacementCharacters:Files.ExecutablePathNamesThisTestProgram:TextToFloatReference.RandomNumberTextsMatchFromChars:MyFuncFloatToText.MatchesTheCLibraryOnRandomDoubles
run_tests window-tests "$TESTS_BUILD/tests/headless/quorrin_window_tests.exe"

echo "reference output of quorrin-flip.exe for each flip type"
# With --host as the batch files run it: the flip and the host's notice, which the window's OK
# leaves too.
cp "$FIXTURE" "$WORK/ref/JWC_TEMP.TXT"
for t in lr ud both; do
  (cd "$WORK/ref" && timeout 60 wine "$FLIP" --type "$t" --output "$t.txt" JWC_TEMP.TXT >/dev/null)
  (cd "$WORK/ref" && timeout 60 wine "$FLIP" --host --type "$t" --output "host-$t.txt" JWC_TEMP.TXT >/dev/null)
done
cmp -s "$WORK/ref/lr.txt" "$FIXTURE" && { echo "quorrin-flip changed nothing: the fixture is wrong" >&2; exit 1; }

# A fresh program folder: Quorrin.exe, the host's exchange file, and the settings file when given.
fresh_app() {
  rm -rf "$WORK/app"
  mkdir -p "$WORK/app"
  cp "$EXE" "$WORK/app/Quorrin.exe"
  cp "$FIXTURE" "$WORK/app/JWC_TEMP.TXT"
  if [ $# -gt 0 ]; then printf '%s' "$1" >"$WORK/app/Quorrin.dat"; fi
}

# Starts the program from another folder, which holds a decoy exchange file it must not touch,
# and waits for its window. Sets L T W H (outer rectangle) and CX CY (client origin on screen).
start_app() {
  cp "$FIXTURE" "$WORK/elsewhere/JWC_TEMP.TXT"
  (cd "$WORK/elsewhere" && exec wine "$WORK/app/Quorrin.exe") >>"$WORK/app.log" 2>&1 &
  app_pid=$!
  local geom
  geom=$(inspect wait 60000) || { bad "the window did not appear"; return 1; }
  read -r L T W H CX CY <<<"$geom"
  # Keys reach the window only once it is the active one with a focused control.
  poll 30 has_focus || { bad "the window never took the keyboard focus"; return 1; }
}

# Waits for the program to end by itself, as it does when its window closes.
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_exit() {
  if poll 60 app_gone; then
    local rc=0
    wait "$app_pid" || rc=$?
    expect_eq "$1: the program ends with exit code 0" "$rc" 0
  else
    bad "$1: the program did not end"
    kill "$app_pid" 2>/dev/null || true
  fi
  app_pid=""
  expect_file "$1: the decoy in the working folder is untouched" "$WORK/elsewhere/JWC_TEMP.TXT" "$FIXTURE"
}

# Colour of the pixel at client (x, y) in a screenshot of the window.
pixel() { convert "$1" -format '%[pixel:p{'$((CX - L + $2)),$((CY - T + $3))'}]' info:; }

echo "first run: the window as designed"
fresh_app
if start_app; then
  expect_eq "first run: the window opens at (50, 50)" "$L,$T" "50,50"
  # The radio items' rows follow the line height of the font Wine gives for Tahoma.
  inspect tree >"$WORK/tree.txt"
  if diff -u "$HERE/expected-tree.txt" "$WORK/tree.txt" >"$WORK/tree.diff"; then
    ok "first run: window tree (classes, captions, places, sizes, styles, checks) as designed"
  else
    bad "first run: window tree differs (see $WORK/tree.diff)"
    cat "$WORK/tree.diff"
  fi
  inspect memo >"$WORK/memo.txt"
  expect_file "first run: the memo's 40 lines" "$WORK/memo.txt" "$HERE/expected-memo.txt"
  import -window root -crop "${W}x${H}+${L}+${T}" +repage "$WORK/shots/first-run.png"
  expect_eq "first run: bottom panel colour" "$(pixel "$WORK/shots/first-run.png" 300 190)" "srgb(192,220,192)"
  expect_eq "first run: top panel colour" "$(pixel "$WORK/shots/first-run.png" 233 60)" "srgb(192,220,192)"
  expect_eq "first run: memo colour" "$(pixel "$WORK/shots/first-run.png" 416 100)" "srgb(187,235,244)"

  # Alt+E puts the focus on the selected type; the arrow keys move it round the three types.
  keys alt+e Down
  poll 10 checks_are 010 && ok "Alt+E, Down selects up-down" || bad "Alt+E, Down: checks $(inspect checks)"
  keys Down
  poll 10 checks_are 001 && ok "Down selects both" || bad "Down: checks $(inspect checks)"
  keys Down
  poll 10 checks_are 100 && ok "Down wraps round to left-right" || bad "Down: checks $(inspect checks)"
  keys Up
  poll 10 checks_are 001 && ok "Up wraps back to both" || bad "Up: checks $(inspect checks)"
  keys Escape
  wait_exit "Esc"
  expect_file "Esc: the exchange file keeps its bytes" "$WORK/app/JWC_TEMP.TXT" "$FIXTURE"
  [ ! -e "$WORK/app/Quorrin.dat" ] && ok "Esc: no settings file is written" || bad "Esc: a settings file was written"
fi

echo "Enter: OK with the preselected left-right flip"
fresh_app
if start_app; then
  keys Return
  wait_exit "Enter"
  cp "$WORK/app/JWC_TEMP.TXT" "$WORK/ref/window-lr.txt"
  expect_file "Enter: the exchange file holds what quorrin-flip --host --type lr writes" "$WORK/app/JWC_TEMP.TXT" "$WORK/ref/host-lr.txt"
  expect_bytes "Enter: settings file (UTF-8 with its mark, CR LF)" "$WORK/app/Quorrin.dat" "${BOM}50"$'\r\n'"50"$'\r\n'"0"$'\r\n'
fi

echo "settings 300, 200, 2 and Alt+Y"
fresh_app "300"$'\r\n'"200"$'\r\n'"2"$'\r\n'
if start_app; then
  expect_eq "the window opens at the stored place" "$L,$T" "300,200"
  expect_eq "the stored type is selected" "$(inspect checks)" "001"
  import -window root -crop "${W}x${H}+${L}+${T}" +repage "$WORK/shots/stored-place.png"
  keys alt+y
  wait_exit "Alt+Y"
  expect_file "Alt+Y: the exchange file holds what quorrin-flip --host --type both writes" "$WORK/app/JWC_TEMP.TXT" "$WORK/ref/host-both.txt"
  expect_bytes "Alt+Y: settings keep place and type" "$WORK/app/Quorrin.dat" "${BOM}300"$'\r\n'"200"$'\r\n'"2"$'\r\n'
fi

echo "arrow keys, then Enter: an up-down flip"
fresh_app
if start_app; then
  keys alt+e Down
  poll 10 checks_are 010 || bad "Alt+E, Down: checks $(inspect checks)"
  keys Return
  wait_exit "Down, Enter"
  expect_file "Down, Enter: the exchange file holds what quorrin-flip --host --type ud writes" "$WORK/app/JWC_TEMP.TXT" "$WORK/ref/host-ud.txt"
  expect_bytes "Down, Enter: the settings file stores type 1" "$WORK/app/Quorrin.dat" "${BOM}50"$'\r\n'"50"$'\r\n'"1"$'\r\n'
fi

echo "moved window, then OK"
fresh_app
if start_app; then
  inspect move 123 77
  at_moved_place() { [ "$(inspect wait 1000 | cut -d' ' -f1-2)" == "123 77" ]; }
  poll 10 at_moved_place || bad "the window did not move"
  keys Return
  wait_exit "move, Enter"
  expect_bytes "move, Enter: the settings file holds the new place" "$WORK/app/Quorrin.dat" "${BOM}123"$'\r\n'"77"$'\r\n'"0"$'\r\n'
fi

# Every other way of closing leaves both files exactly as they were.
stored="300"$'\r\n'"200"$'\r\n'"2"$'\r\n'
for way in "alt+n" "alt+F4" "Tab Tab Return"; do
  echo "closing with $way"
  fresh_app "$stored"
  if start_app; then
    # shellcheck disable=SC2086
    keys $way
    wait_exit "$way"
    expect_file "$way: the exchange file keeps its bytes" "$WORK/app/JWC_TEMP.TXT" "$FIXTURE"
    expect_bytes "$way: the settings file keeps its bytes" "$WORK/app/Quorrin.dat" "$stored"
  fi
done

echo "version record"
inspect version "$EXE" >"$WORK/version.txt" || true
expect_file "version record of Quorrin.exe" "$WORK/version.txt" "$HERE/expected-version.txt"

echo "the batch files without a window, run by cmd as the host runs them"
# cmd reads the batch file in code page 932 and hands quorrin-flip the host's Japanese names of the
# base points; the references name the same targets by code, so the names are what is tried here.
rm -rf "$WORK/bat"
mkdir -p "$WORK/bat"
cp "$FLIP" "$SRC"/dist/*.bat "$WORK/bat/"
bat_run() {  # bat_run FILE [BUTTON]: the batch file over a fresh copy of the host's file
  cp "$FIXTURE" "$WORK/bat/JWC_TEMP.TXT"
  (cd "$WORK/bat" && timeout 60 wine cmd /c "$@") >/dev/null 2>&1 || true
}
bat_ref() {  # bat_ref NAME ARGS...: quorrin-flip.exe's own output for ARGS into NAME.txt
  cp "$FIXTURE" "$WORK/ref/host.txt"
  (cd "$WORK/ref" && timeout 60 wine "$FLIP" "${@:2}" --output "$1.txt" host.txt >/dev/null 2>&1) || true
}
bat_ref host-set-2 --host --set 2
bat_ref host-set-6 --host --set 6
bat_run Quorrin_LR.bat
expect_file "Quorrin_LR.bat: the flip and the host's notice" "$WORK/bat/JWC_TEMP.TXT" "$WORK/ref/host-lr.txt"
bat_run Quorrin_Set.bat 9
expect_file "Quorrin_Set.bat, button 9 (右下)" "$WORK/bat/JWC_TEMP.TXT" "$WORK/ref/host-set-2.txt"
bat_run Quorrin_Set.bat 1
expect_file "Quorrin_Set.bat, button 1 (左上)" "$WORK/bat/JWC_TEMP.TXT" "$WORK/ref/host-set-6.txt"
bat_run Quorrin_Set.bat
expect_file "Quorrin_Set.bat, a click in the drawing: the host's file stays" "$WORK/bat/JWC_TEMP.TXT" "$FIXTURE"
bat_run Quorrin_Click.bat 2
expect_file "Quorrin_Click.bat, right click (2): up-down" "$WORK/bat/JWC_TEMP.TXT" "$WORK/ref/host-ud.txt"
# On a file the host wrote, whose directions carry the host's own lengths, --host adds the notice and
# nothing else (on the fixture, whose directions are unit vectors, the host's length wins).
cp "$SRC/tests/data/host/nobz-host-in.txt" "$WORK/ref/written.txt"
(cd "$WORK/ref" && timeout 60 wine "$FLIP" --type lr --output written-lr.txt written.txt >/dev/null 2>&1 &&
  timeout 60 wine "$FLIP" --host --type lr --output written-host-lr.txt written.txt >/dev/null 2>&1) || true
if [ -s "$WORK/ref/written-lr.txt" ] && ! cmp -s "$WORK/ref/written-lr.txt" "$WORK/ref/written.txt" &&
  head -c "$(stat -c %s "$WORK/ref/written-lr.txt")" "$WORK/ref/written-host-lr.txt" | cmp -s - "$WORK/ref/written-lr.txt" &&
  [ "$(tail -n 1 "$WORK/ref/written-host-lr.txt" | head -c 10)" == "h#Quorrin " ]; then
  ok "--host on a file the host wrote: the output without it, then the host's notice"
else
  bad "--host: $WORK/ref/written-host-lr.txt is not $WORK/ref/written-lr.txt and a notice"
fi

echo "folders whose name holds a blank, the batch files started as Jw_cad 10.x starts them"
# 10.x starts a transform through cmd with the batch file's full path in double quotes, in the batch
# file's own folder (#cd); 7.x cannot start one from such a folder at all (tests/host/README.md). The
# ZIP's files go to a folder named with a blank (and one named in Japanese with a blank); every batch
# file must write what it writes from a folder without one, and the window must come up and read the
# exchange file beside it.
window_ref="$WORK/ref/window-lr.txt"  # what Enter left in the window's folder, above
zip="$BUILD/Quorrin-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")-win32.zip"
for name in "Quorrin Tools" "Quorrin 外部変形"; do
  dir="$WINEPREFIX/drive_c/$name"
  rm -rf "$dir"
  mkdir -p "$dir"
  python3 -c 'import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
for n in z.namelist():
    if n.startswith("Quorrin/") and not n.endswith("/"):
        open(sys.argv[2] + "/" + n[8:], "wb").write(z.read(n))' "$zip" "$dir"
  started_as_host() {  # started_as_host BATCH_FILE [ARGUMENT]
    cp "$FIXTURE" "$dir/JWC_TEMP.TXT"
    inspect start "C:\\$name" "cmd /c \"C:\\$name\\$1\"${2:+ $2}" >/dev/null 2>&1 || true
  }
  for run in "Quorrin_LR.bat||host-lr" "Quorrin_UD.bat||host-ud" "Quorrin_Both.bat||host-both" \
    "Quorrin_Set.bat|9|host-set-2" "Quorrin_Click.bat|2|host-ud"; do
    IFS='|' read -r bat arg ref <<<"$run"
    started_as_host "$bat" "$arg"
    expect_file "C:\\$name\\$bat ${arg:+$arg }started as 10.x starts it: the bytes it writes elsewhere" "$dir/JWC_TEMP.TXT" "$WORK/ref/$ref.txt"
  done
  started_as_host Quorrin_Set.bat
  expect_file "C:\\$name\\Quorrin_Set.bat with no button: the host's file stays" "$dir/JWC_TEMP.TXT" "$FIXTURE"
  # The window: its batch file waits for it (start /w), so the start runs beside the keys.
  cp "$FIXTURE" "$dir/JWC_TEMP.TXT"
  inspect start "C:\\$name" "cmd /c \"C:\\$name\\Quorrin.bat\"" >/dev/null 2>&1 &
  app_pid=$!
  if inspect wait 60000 >/dev/null && poll 30 has_focus; then
    # The label counts the texts of the exchange file beside the program.
    inspect tree >"$WORK/tree-blank.txt"
    read_texts=$(grep -o '文字：[0-9]*' "$WORK/tree-blank.txt" | head -n 1)
    expect_eq "C:\\$name\\Quorrin.bat: the window comes up and reads the file beside it" "$read_texts" "文字：$(grep -c '^c[hv] ' "$FIXTURE")"
    keys Return
    if poll 60 app_gone; then
      expect_file "C:\\$name\\Quorrin.bat, Enter: the bytes the window writes elsewhere" "$dir/JWC_TEMP.TXT" "$window_ref"
    else
      bad "C:\\$name\\Quorrin.bat: the batch file did not end after Enter"
      kill "$app_pid" 2>/dev/null || true
    fi
  else
    bad "C:\\$name\\Quorrin.bat: the window did not come up with the keyboard focus"
    kill "$app_pid" 2>/dev/null || true
  fi
  app_pid=""
done

echo "the same bytes as the Linux build, on the golden files and the test corpora"
# The ZIP's quorrin-flip.exe is a 32-bit program: its numbers must come out exactly as the Linux
# build's (same formatting, same rounding, same sine and cosine results) on every input the tests
# use. All runs go through one cmd, which starts each far quicker than wine does.
NATIVE_FLIP="${QUORRIN_NATIVE_BUILD:-$SRC/build/release}/cli/quorrin-flip"
if [ -x "$NATIVE_FLIP" ]; then
  same="$WORK/same"
  rm -rf "$same"
  mkdir -p "$same/in" "$same/linux" "$same/windows"
  ops=("--type lr" "--type both" "--host --set centre")
  n=0
  : >"$same/runs.bat"
  echo "@echo off" >>"$same/runs.bat"
  for f in "$SRC"/tests/golden/*.txt "$SRC"/tests/fuzz/corpus/roundtrip/* "$SRC"/tests/fuzz/corpus/reader/* \
    "$SRC"/tests/data/host/*.txt "$SRC"/tests/data/host_special/*.txt "$SRC"/tests/data/layer_groups/*.txt \
    "$SRC"/tests/data/reader/*.txt \
    "$SRC"/examples/JWC_TEMP.TXT "$FIXTURE"; do
    n=$((n + 1))
    cp "$f" "$same/in/$n.txt"
    for k in "${!ops[@]}"; do
      # shellcheck disable=SC2086
      "$NATIVE_FLIP" ${ops[$k]} -o "$same/linux/$n.$k.txt" "$same/in/$n.txt" >/dev/null 2>&1 || true
      printf '"%s" %s -o windows\\%s.%s.txt in\\%s.txt >nul 2>nul\r\n' "$(winepath -w "$FLIP")" "${ops[$k]}" "$n" "$k" "$n" >>"$same/runs.bat"
    done
  done
  (cd "$same" && timeout 900 wine cmd /c runs.bat) >/dev/null 2>&1 || true
  differ=$(cd "$same" && for o in linux/*.txt; do cmp -s "$o" "windows/${o#linux/}" || echo "${o#linux/}"; done)
  extra=$(cd "$same" && for o in windows/*.txt; do [ -e "linux/${o#windows/}" ] || echo "${o#windows/}"; done)
  outputs=$(find "$same/linux" -name '*.txt' | wc -l)
  if [ -z "$differ$extra" ] && [ "$outputs" -gt 0 ]; then
    ok "quorrin-flip.exe wrote the Linux build's bytes: $outputs outputs of $n inputs, ${#ops[@]} jobs each"
  else
    bad "quorrin-flip.exe differs from the Linux build on: $differ $extra (inputs in $same/in, jobs: ${ops[*]})"
  fi
else
  bad "no Linux build of quorrin-flip at $NATIVE_FLIP to compare with (set QUORRIN_NATIVE_BUILD)"
fi

echo "the ZIP for Jw_cad users"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
zip="$BUILD/Quorrin-$version-win32.zip"
if [ -f "$zip" ]; then
  listing=$(python3 -c 'import sys, zipfile; print(" ".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")
  expect_eq "the ZIP holds both programs, the batch files and the readme" "$listing" \
    "Quorrin/ Quorrin/Quorrin.bat Quorrin/Quorrin.exe Quorrin/Quorrin_Both.bat Quorrin/Quorrin_Click.bat Quorrin/Quorrin_LR.bat Quorrin/Quorrin_Set.bat Quorrin/Quorrin_UD.bat Quorrin/Readme.txt Quorrin/quorrin-flip.exe"
  python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("Quorrin/Quorrin.exe"))' \
    "$zip" >"$WORK/zipped.exe"
  expect_file "the ZIP's Quorrin.exe is the one tested" "$WORK/zipped.exe" "$EXE"
  python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("Quorrin/quorrin-flip.exe"))' \
    "$zip" >"$WORK/zipped-flip.exe"
  expect_file "the ZIP's quorrin-flip.exe is the one tested" "$WORK/zipped-flip.exe" "$FLIP"
  # The x87 unit's transcendental instructions give other digits than the Linux build (fsincos and
  # fpatan reduce by a 66-bit π on real processors; qemu-user computes them with the host's C library
  # and hides that): the programs must compute sin, cos and atan2 with their own code.
  for pair in zipped.exe:Quorrin.exe zipped-flip.exe:quorrin-flip.exe; do
    x87=$(LC_ALL=C objdump -d "$WORK/${pair%%:*}" | grep -owE 'fsin|fcos|fsincos|fpatan|fptan|f2xm1|fyl2x|fyl2xp1' | sort | uniq -c | awk '{printf "%s%s x%s", sep, $2, $1; sep=", "}' || true)
    expect_eq "the ZIP's ${pair#*:} has no x87 transcendental instruction" "$x87" ""
  done
  # Windows starts a program only on an architecture its header and its manifest both allow.
  expect_eq "both programs are 32-bit x86 (PE32, i386)" \
    "$(LC_ALL=C objdump -f "$EXE" "$FLIP" 2>/dev/null | sed -n 's/.*file format //p' | sort -u | tr '\n' ' ')" "pei-i386 "
  expect_eq "the manifest names the same architecture" \
    "$(grep -ao 'name="Quorrin" version="[0-9.]*" processorArchitecture="[a-z0-9]*"' "$EXE")" \
    "name=\"Quorrin\" version=\"$version\" processorArchitecture=\"x86\""
else
  bad "no ZIP at $zip"
fi

echo
echo "screenshots: $WORK/shots"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
