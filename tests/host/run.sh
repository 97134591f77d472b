#!/usr/bin/env bash
# Quorrin in the real host: Jw_cad 7.11 under Wine on a private X server, driven with the mouse and
# keyboard (xdotool) the way a user drives it, with our transforms installed beside it.
#
# Three drawings: the host's sample Test5.jww (layer group 0 at 1/200), a new drawing (1/1) with a
# title frame's lines and a note where the host shows its label, and a new drawing of several layer
# groups, scales and layer states. Into each, a "seed" transform of ours adds texts of every kind
# (ch cv cs cr co cp ct ck cz c2) in all nine base-point codes; a read-only "dump" transform (copies
# JWC_TEMP.TXT out, leaves "hq" so the host does nothing) reads them back. Then each of our batch
# files runs, from a folder with a Japanese name, over a range covering every text, followed by a
# dump, and tests/host/hostcheck.py checks the numbers: the host kept exactly the codes and points
# our program wrote, every text got the code asked for, and every text's box kept its corner, length
# and direction. Screenshots of the drawing area before and after each run must show every text's ink
# within 2 px of where it was, and the host's label must show our notice (read from the label's own
# box, whatever the drawing has in that strip). Besides: the buttons and clicks of Quorrin_Set.bat
# and Quorrin_Click.bat, an error shown by the host, the checks' self-test, a run taken back with
# Esc, a folder whose name holds a blank (the host shows 未実行), the run-time option prompt.
#
# Not part of CI: it needs the host program, which the project does not carry (tests/host/README.md).
# Usage: tests/host/run.sh HOST_DIR WINDOWS_BUILD_DIR
#   HOST_DIR: the host's program folder (holds Jw_win.exe); WINDOWS_BUILD_DIR: after
#   cmake --preset windows && cmake --build --preset windows. Ends with "N passed, M failed".
#   HOST_PARTS="1-200 1-1 layers sky" (the default) names the drawings to run, for trying one alone.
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

# Starts the host on a drawing (none: a new one): session_start NAME TITLE [drawing].
session_start() {
  local name=$1 title=$2
  shift 2
  echo
  echo "$name"
  RUNS="$WORK/$name"
  mkdir -p "$RUNS"
  step=1
  start_host "$@" || return 1
  local got
  got=$(xdotool getwindowname "$(host_window)")
  [ "$got" = "$title - jw_win" ] && ok "$name: the host shows $got" || bad "$name: the host shows $got"
}
seed_and_dump() {  # seed_and_dump NAME SEED [ink]: with "ink", lines and a note where the label is
  start_transform qtools "$2.bat" || return 1
  poll 120 bar_is over || { bad "$1: the seed transform did not finish"; return 1; }
  if [ "${3:-}" = ink ]; then
    start_transform qtools seedink.bat || return 1
    poll 120 bar_is over || { bad "$1: the ink transform did not finish"; return 1; }
  fi
  dump dump "$RUNS/00-seeded.txt" || return 1
  LAST_DUMP="$RUNS/00-seeded.txt"
  # The dump leaves 未実行 in the label: every message is measured against that box.
  take_idle_label || { bad "$1: no 未実行 box in the label after a dump"; return 1; }
  cp "$WORK/label.png" "$WORK/shots/$1-label-idle.png"
  if [ "${3:-}" = ink ]; then
    local ink
    ink=$(strip_ink "$WORK/label.png")
    [ "$ink" -ge 500 ] && ok "$1: the drawing's lines and a note cross the label's strip ($ink dark pixels beside 未実行; $WORK/shots/$1-label-idle.png)" \
      || bad "$1: the seeded ink does not reach the label's strip ($ink dark pixels)"
  fi
  checked seeded "$1 seed" "$2" "$RUNS/00-seeded.txt"
  grab_drawing "$WORK/shots/$1-seeded.png"
  LAST_SHOT="$WORK/shots/$1-seeded.png"
}
# Switches the dumps to drawing units (for the batch files without #bz) or back to paper mm.
dumps_in() {  # dumps_in dump|dumpnobz
  local out="$RUNS/$(printf '%02d' "$step")-$1.txt"
  step=$((step + 1))
  dump "$1" "$out" && LAST_DUMP=$out
}

# Our batch files over every text of the drawing, with #bz (as shipped) and without it.
every_batch_file() {  # every_batch_file NAME
  run_ours "$1 Quorrin_LR.bat" "$APP_FOLDER" Quorrin_LR.bat lr dump
  run_ours "$1 Quorrin_UD.bat" "$APP_FOLDER" Quorrin_UD.bat ud dump
  run_ours "$1 Quorrin_Both.bat" "$APP_FOLDER" Quorrin_Both.bat both dump
  run_ours "$1 Quorrin.bat, Enter" "$APP_FOLDER" Quorrin.bat lr dump window
}

# ---- the sample drawing at 1/200: every batch file, every button, errors ------------------------
sample_drawing() {
  session_start 1-200 Test5.jww 'C:\jww\Test5.jww' && seed_and_dump 1-200 seed || return 0
  every_batch_file 1-200
  dumps_in dumpnobz
  run_ours "1-200 Quorrin_Both.bat without #bz" qnobz Quorrin_Both.bat both dumpnobz
  dumps_in dump

  echo
  echo "set by buttons: Quorrin_Set.bat (REM #i)"
  # What each button sets is read from the button's own label, as the user reads it.
  local labels k target
  mapfile -t labels < <(LC_ALL=C grep -a '^REM #i' "$APP/Quorrin_Set.bat" | iconv -f CP932 -t UTF-8 | tr -d '\r' |
    cut -d'|' -f2- | tr '|' '\n' | sed '/^$/d')
  [ "${#labels[@]}" = 9 ] && ok "Quorrin_Set.bat shows nine buttons: ${labels[*]}" || bad "Quorrin_Set.bat shows ${#labels[@]} buttons"
  for k in "${!labels[@]}"; do
    target=$(python3 "$CHECK" code "${labels[$k]}") || { bad "button $((k + 1)) '${labels[$k]}' names no base point"; continue; }
    run_ours "1-200 Quorrin_Set.bat button $((k + 1)) ${labels[$k]}" "$APP_FOLDER" Quorrin_Set.bat "$target" dump "button:$((k + 1))"
  done
  run_refused "1-200 Quorrin_Set.bat, a click past the buttons" "$APP_FOLDER" Quorrin_Set.bat hq past

  echo
  echo "flip by click: Quorrin_Click.bat (REM #k)"
  run_ours "1-200 Quorrin_Click.bat, left click" "$APP_FOLDER" Quorrin_Click.bat lr dump left
  run_ours "1-200 Quorrin_Click.bat, right click" "$APP_FOLDER" Quorrin_Click.bat ud dump right
  run_ours "1-200 Quorrin_Click.bat, button 3" "$APP_FOLDER" Quorrin_Click.bat both dump button:3

  echo
  echo "errors in the host"
  run_refused "1-200 quorrin-flip --host --set 9" qtools badset.bat he

  echo
  echo "run-time option prompt (REM #c)"
  option_prompt
}

# A transform that changes base points without moving the points (tests/host/hosttool.cpp) makes
# the texts jump: the screenshot check must see it. It writes no notice: on a drawing with ink in the
# label's strip, the notice check must see none. Run again, it puts everything back.
screenshot_selftest() {
  local original=$LAST_SHOT original_dump=$LAST_DUMP shot="$WORK/shots/selftest-wrong.png"
  start_transform qtools wrong.bat && select_all "wrong.bat" || return 0
  poll 120 bar_is over || { bad "wrong.bat: the host did not finish"; return 0; }
  no_notice_selftest "self-test: wrong.bat"
  grab_drawing "$shot"
  measure_shots "$original" "$shot"
  if [ "$shots_new" -gt 0 ] && [ "$shots_bare" -gt 0 ]; then
    ok "self-test: with base points changed and points left, the check sees texts moved ($shots_new new ink pixels more than 2 px from the old ink, $shots_bare left bare; $shot)"
  else
    bad "self-test: the screenshot check missed texts that moved ($shots_new new, $shots_bare bare; $original, $shot)"
  fi
  start_transform qtools wrong.bat && select_all "wrong.bat" || return 0
  poll 120 bar_is over || { bad "wrong.bat: the host did not finish"; return 0; }
  no_notice_selftest "self-test: wrong.bat again"
  dump dump "$RUNS/selftest-back.txt" || return 0
  grab_drawing "$WORK/shots/selftest-back.png"
  checked same "self-test, run twice" "$original_dump" "$RUNS/selftest-back.txt" --near
  compare_shots "self-test, run twice" "$original" "$WORK/shots/selftest-back.png"
  LAST_DUMP="$RUNS/selftest-back.txt"
  LAST_SHOT="$WORK/shots/selftest-back.png"
}

# The check our runs pass (message_shown) must fail after a run that carried out data and wrote no
# "h#", with the drawing's ink in the strip.
no_notice_selftest() {  # no_notice_selftest WHAT
  local ink
  if message_shown; then
    cp "$WORK/label.png" "$WORK/shots/selftest-label-$step.png"
    bad "$1: the notice check sees a message the run did not write ($WORK/shots/selftest-label-$step.png)"
  else
    cp "$WORK/label.png" "$WORK/shots/selftest-label-$step.png"
    ink=$(strip_ink "$WORK/label.png")
    ok "$1 wrote no h#: the notice check sees none, with $ink dark pixels of the drawing in the strip ($WORK/shots/selftest-label-$step.png)"
  fi
  step=$((step + 1))
}

option_prompt() {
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
}

# ---- several layer groups at several scales, with hidden, display-only and protected layers ----
layer_drawing() {
  session_start layers 無題 || return 0
  # Scales through the host's own dialog, each for the write group: 0 at 1/100, 1 at 1/50, 2 at
  # 1/20; F keeps 1/1.
  local g
  for g in "1 50" "2 20" "0 100"; do
    press_group "${g% *}" 3
    set_scale "${g#* }" || return 0
  done
  seed_and_dump layers seedlayers || return 0
  checked states "layers: scales" "$RUNS/00-seeded.txt" hs=100,50,20 lg0=11 ly0=11
  local all_seeded="$RUNS/00-seeded.txt"
  # Group 0's layer 1 display-only and layer 2 hidden (a left click on a layer cycles editable,
  # hidden, display-only), layer 3 protected (Ctrl and a click), and group 3 protected.
  press_layer 1
  press_layer 1
  press_layer 2
  press_layer 3 1 ctrl
  press_group 3 1 ctrl
  dump dump "$RUNS/01-states.txt" || return 0
  LAST_DUMP="$RUNS/01-states.txt"
  step=2
  checked states "layers: states" "$LAST_DUMP" ly1=01 ly2=00 ly3=31 lg3=31 lg0=11 ly0=11
  grab_drawing "$WORK/shots/layers-states.png"
  LAST_SHOT="$WORK/shots/layers-states.png"

  every_batch_file layers
  run_ours "layers Quorrin_Set.bat button 5" "$APP_FOLDER" Quorrin_Set.bat 4 dump button:5
  run_ours "layers Quorrin_Click.bat, left click" "$APP_FOLDER" Quorrin_Click.bat lr dump left
  dumps_in dumpnobz
  run_ours "layers Quorrin_LR.bat without #bz" qnobz Quorrin_LR.bat lr dumpnobz
  run_ours "layers Quorrin_UD.bat without #bz" qnobz Quorrin_UD.bat ud dumpnobz
  run_ours "layers Quorrin_Both.bat without #bz" qnobz Quorrin_Both.bat both dumpnobz
  run_ours "layers Quorrin.bat without #bz, Enter" qnobz Quorrin.bat lr dumpnobz window
  run_ours "layers Quorrin_Set.bat without #bz, button 1" qnobz Quorrin_Set.bat 6 dumpnobz button:1
  run_ours "layers Quorrin_Click.bat without #bz, right click" qnobz Quorrin_Click.bat ud dumpnobz right

  # The texts of the display-only and the hidden layer were never handed over: made editable again,
  # they must be exactly as seeded.
  press_layer 1
  press_layer 2
  press_layer 2
  local last="$RUNS/$(printf '%02d' "$step")-shown-again.txt"
  dump dump "$last" || return 0
  checked states "layers: shown again" "$last" ly1=11 ly2=11 ly3=31 lg3=31
  checked same "layers: the display-only and the hidden layer's texts" "$all_seeded" "$last" 0.1 0.2
}

# ---- the host's own sky-factor table (1/200): texts ending in "^1", "^3", "^8", "mm^u2", and two texts
# of ideographic spaces only, as a user's drawing has them ---------------------------------------
sky_drawing() {
  session_start sky 天空率表.jww 'C:\jww\天空率表.jww' || return 0
  dump dump "$RUNS/00-opened.txt" || return 0
  LAST_DUMP="$RUNS/00-opened.txt"
  take_idle_label || { bad "sky: no 未実行 box in the label after a dump"; return 0; }
  grab_drawing "$WORK/shots/sky-opened.png"
  LAST_SHOT="$WORK/shots/sky-opened.png"
  checked special "sky: opened" "$LAST_DUMP"
  every_batch_file sky
  run_ours "sky Quorrin_Set.bat button 5" "$APP_FOLDER" Quorrin_Set.bat 4 dump button:5
}

parts=" ${HOST_PARTS:-1-200 1-1 layers sky} "
[[ $parts == *" 1-200 "* ]] && sample_drawing
# A new drawing with a title frame's lines and a note in the label's strip: every notice is read there.
[[ $parts == *" 1-1 "* ]] && session_start 1-1 無題 && seed_and_dump 1-1 seed ink && {
  every_batch_file 1-1
  dumps_in dumpnobz
  run_ours "1-1 Quorrin_Both.bat without #bz" qnobz Quorrin_Both.bat both dumpnobz
  dumps_in dump
  echo
  echo "the screenshot and notice checks' self-test"
  screenshot_selftest
  echo
  echo "taking a run back (Esc)"
  run_taken_back "1-1 Quorrin_UD.bat, then Esc" "$APP_FOLDER" Quorrin_UD.bat
  echo
  echo "a folder whose name holds a blank"
  run_refused "1-1 Quorrin_LR.bat in C:\\$BLANK_FOLDER" "$BLANK_FOLDER" Quorrin_LR.bat idle
}
[[ $parts == *" layers "* ]] && layer_drawing
[[ $parts == *" sky "* ]] && sky_drawing

echo
echo "screenshots: $WORK/shots; exchange files: $WORK/1-200, $WORK/1-1, $WORK/layers, $WORK/sky"
echo "took $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
