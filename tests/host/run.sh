#!/usr/bin/env bash
# Quorrin in the real host: Jw_cad 7.11 under Wine on a private X server, driven with the mouse and
# keyboard (xdotool) the way a user drives it, with our transforms installed beside it.
#
# Two drawings: the host's sample Test5.jww (layer group 0 at 1/200) and a new drawing (1/1). Into
# each, a "seed" transform of ours adds texts of every kind in all nine base-point codes; a read-only
# "dump" transform (copies JWC_TEMP.TXT out, leaves "hq" so the host does nothing) reads them back.
# Then each of our batch files runs over a range covering every text, followed by a dump, and
# tests/host/hostcheck.py checks the numbers: the host kept exactly the codes and points our program
# wrote, every text got the code asked for, and every text's box kept its corner, length and
# direction. Screenshots of the drawing area before and after each run must show every text's ink
# within 2 px of where it was. Last, the host's run-time option prompt (REM #c) is tried, and the
# batch files that set one base point (quorrin-flip --set) run when dist/ has them.
#
# Not part of CI: it needs the host program, which the project does not carry (tests/host/README.md).
# Usage: tests/host/run.sh HOST_DIR WINDOWS_BUILD_DIR
#   HOST_DIR: the host's program folder (holds Jw_win.exe); WINDOWS_BUILD_DIR: after
#   cmake --preset windows && cmake --build --preset windows. Ends with "N passed, M failed".
set -euo pipefail

usage="usage: tests/host/run.sh HOST_DIR WINDOWS_BUILD_DIR"
SRC=$(cd "$(dirname "$0")/../.." && pwd)
HOST=$(cd "${1:?$usage}" && pwd)
BUILD=$(cd "${2:?$usage}" && pwd)
HERE="$SRC/tests/host"
WORK="$BUILD/host-suite"
CHECK="$HERE/hostcheck.py"

[ -f "$HOST/Jw_win.exe" ] || { echo "no Jw_win.exe in $HOST" >&2; exit 1; }
for f in "$BUILD/app/Quorrin.exe" "$BUILD/cli/quorrin-flip.exe"; do
  [ -f "$f" ] || { echo "missing $f: build the windows preset first" >&2; exit 1; }
done
for tool in wine wineboot wineserver Xvfb xdotool import convert compare python3 xclip; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run tests/host/install-deps.sh" >&2; exit 1; }
done
[ -x /usr/lib/wine/wine ] || { echo "no 32-bit Wine: run tests/host/install-deps.sh" >&2; exit 1; }

# shellcheck source=tests/host/lib.sh
source "$HERE/lib.sh"
prepare_host

session() {  # session NAME TITLE [drawing]
  local name=$1 title=$2
  shift 2
  echo
  echo "$name"
  RUNS="$WORK/$name"
  mkdir -p "$RUNS"
  step=1
  start_host "$@" || return 0
  local got
  got=$(xdotool getwindowname "$(host_window)")
  [ "$got" = "$title - jw_win" ] && ok "$name: the host shows $got" || bad "$name: the host shows $got"
  start_transform qtools seed.bat || return 0
  poll 120 bar_is over || { bad "$name: the seed transform did not finish"; return 0; }
  dump dump "$RUNS/00-seeded.txt" || return 0
  LAST_DUMP="$RUNS/00-seeded.txt"
  checked seeded "$name seed" "$TOOLS/seed.txt" "$RUNS/00-seeded.txt"
  grab "$DRAW" "$WORK/shots/$name-seeded.png"

  run_ours "$name Quorrin_LR.bat" quorrin Quorrin_LR.bat lr dump
  run_ours "$name Quorrin_UD.bat" quorrin Quorrin_UD.bat ud dump
  run_ours "$name Quorrin_Both.bat" quorrin Quorrin_Both.bat both dump
  run_ours "$name Quorrin.bat, Enter" quorrin Quorrin.bat lr dump window
  # Without #bz the dumps too are in drawing units.
  dump dumpnobz "$RUNS/nobz.txt" && LAST_DUMP="$RUNS/nobz.txt"
  run_ours "$name Quorrin_Both.bat without #bz" qtools nobzboth.bat both dumpnobz
  dump dump "$RUNS/last.txt" && LAST_DUMP="$RUNS/last.txt"
  [ "$name" = "1-200" ] && options_and_set
  return 0
}

# ---- the host's run-time option prompt, and the set batch files -----------------------------
options_and_set() {
  echo
  echo "run-time option prompt (REM #c)"
  for answer in "upper-right 7" "左上" ""; do
    rm -f "$TOOLS/ask.txt"
    start_transform qtools ask.bat && select_all ask.bat || return 0
    if poll 60 bar_is option; then
      import -window root "$WORK/shots/option-prompt.png"
      if [ -n "$answer" ]; then
        type_answer "$answer"
      else
        # A left click in the drawing skips the question.
        click 500 300 1
      fi
      poll 60 test -s "$TOOLS/ask.txt" || { bad "#c: the batch file did not run"; continue; }
      local want
      case $answer in
        "upper-right 7") want='[upper-right][7][upper-right 7 ]' ;;
        "左上") want="[$(printf '\x8D\xB6\x8F\xE3')][][$(printf '\x8D\xB6\x8F\xE3') ]" ;;
        "") want='[][][]' ;;
      esac
      local got
      got=$(tr -d '\r\n' <"$TOOLS/ask.txt")
      [ "$got" = "$want" ] && ok "#c: answer '${answer:-(skipped)}' reaches the batch file as %1 %2 … ($(iconv -f CP932 -t UTF-8 <<<"$got"))" \
        || bad "#c: answer '${answer:-(skipped)}' reaches the batch file as $(iconv -f CP932 -t UTF-8 <<<"$got" 2>/dev/null || echo "$got"), expected $(iconv -f CP932 -t UTF-8 <<<"$want")"
      poll 120 bar_is over || bad "#c: the host did not finish"
    else
      bad "#c: no prompt after the range"
    fi
  done
  dump dump "$RUNS/before-set.txt" && LAST_DUMP="$RUNS/before-set.txt"

  echo
  local sets=() f target
  mapfile -t sets < <(cd "$APP" && grep -a -l -i -e '--set' -- *.bat 2>/dev/null || true)
  if [ ${#sets[@]} -eq 0 ]; then
    echo "set: no batch file in dist/ runs quorrin-flip --set; the suite's own one that asks (askset.bat)"
    set_asked qtools askset.bat
    return 0
  fi
  echo "set batch files in dist/: ${sets[*]}"
  for f in "${sets[@]}"; do
    if grep -a -q -i '^REM #c' "$APP/$f"; then
      set_asked quorrin "$f"
    else
      target=$(LC_ALL=C grep -a -i -o -e '--set[ =]*[^ ]*' "$APP/$f" | head -n 1 | LC_ALL=C sed 's/--set[ =]*//')
      target=$(python3 "$CHECK" code "$(iconv -f CP932 -t UTF-8 <<<"$target")") || { bad "$f: cannot tell its target"; continue; }
      run_ours "1-200 $f" quorrin "$f" "$target" dump
    fi
  done
}

# A set batch file that asks: every target, answered as a code, an English name or the host's
# Japanese name (a full-width digit too, as typed with the input method on); then an answer that
# names no base point, which must leave the drawing as it was.
set_asked() {  # set_asked FOLDER FILE
  local answers=(0 lower-centre 右下 middle-left 中中 ５ upper-left 中上 upper-right) target
  for target in 0 1 2 3 4 5 6 7 8; do
    run_ours "1-200 $2 asked ${answers[$target]} ($target)" "$1" "$2" "$target" dump "${answers[$target]}"
  done
  local what="1-200 $2 asked 9 (no base point)"
  rm -f "$C/$1/JWC_TEMP.TXT"
  start_transform "$1" "$2" && select_all "$what" || return 0
  poll 60 bar_is option || { bad "$what: no option prompt"; return 0; }
  type_answer 9
  poll 120 bar_is over || { bad "$what: the host did not finish"; return 0; }
  [ "$(head -c 2 "$C/$1/JWC_TEMP.TXT")" = hq ] && ok "$what: our program refused the answer and left the host's file" \
    || bad "$what: the exchange file no longer starts with hq"
  dump dump "$RUNS/after-refused.txt" || return 0
  cmp -s "$LAST_DUMP" "$RUNS/after-refused.txt" && ok "$what: the drawing is as it was" \
    || bad "$what: the drawing changed ($LAST_DUMP, $RUNS/after-refused.txt)"
}

session 1-200 Test5.jww 'C:\jww\Test5.jww'
session 1-1 無題

echo
echo "screenshots: $WORK/shots; exchange files: $WORK/1-200, $WORK/1-1"
echo "took $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
