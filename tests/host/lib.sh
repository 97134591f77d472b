#!/usr/bin/env bash
# The real-host suite's means of driving Jw_cad under Wine: sourced by tests/host/run.sh (and usable
# on its own for trying things in the host). Expects SRC, HOST, BUILD, HERE, WORK and CHECK set;
# prepare_host makes the Wine prefix with the host and our transforms in it.

# Where our files are installed: a folder with a Japanese name and no blank, as users name theirs;
# beside it one whose name holds a blank, which the host cannot run batch files from.
APP_FOLDER="Quorrin外部変形"
BLANK_FOLDER="Quorrin 外部変形"

xvfb_pid=""
cleanup() {
  if [ -d "${WINEPREFIX:-/nonexistent}" ]; then timeout 60 wineserver -k 2>/dev/null || true; fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

passed=0
failed=0
ok() { passed=$((passed + 1)); echo "  ok    $*"; }
shots_taken=0
# A failure keeps a picture of the screen.
bad() {
  failed=$((failed + 1))
  shots_taken=$((shots_taken + 1))
  local shot="$WORK/shots/fail-$shots_taken.png"
  [ -n "${DISPLAY:-}" ] && import -window root "$shot" 2>/dev/null || shot="no screenshot"
  echo "  FAIL  $* [$shot]"
}
# Runs a hostcheck.py command and counts its lines.
checked() {
  local out rc=0
  out=$(python3 "$CHECK" "$@") || rc=$?
  echo "$out"
  passed=$((passed + $(grep -c '^  ok' <<<"$out" || true)))
  failed=$((failed + $(grep -c '^  FAIL' <<<"$out" || true)))
  if [ "$rc" -ne 0 ] && ! grep -q '^  FAIL' <<<"$out"; then bad "hostcheck.py $1 failed to run (exit $rc)"; fi
}

# shellcheck source=tests/wine/poll.sh
source "$SRC/tests/wine/poll.sh"

prepare_host() {
  rm -rf "$WORK"
  mkdir -p "$WORK/shots"
  started=$SECONDS

  start_xvfb 1280x1024x24

  # QEMU_CPU matters only where 32-bit programs run through qemu-user (tests/host/README.md): the host
  # needs instructions qemu's default processor lacks.
  export QEMU_CPU=max
  new_wine_prefix 600 300
  C="$WINEPREFIX/drive_c"

  # The host in C:\jww, without its own sample transforms: nothing can run them by mistake.
  mkdir -p "$C/jww"
  (cd "$HOST" && find . -maxdepth 1 -type f ! -iname '*.bat' ! -iname 'JWW_SMPL.EXE' ! -iname 'ZAHYOU.EXE' \
    ! -iname 'TENHYOU.EXE' -exec cp {} "$C/jww/" \;)
  # Our programs and batch files as a user installs them, in a folder with a Japanese name (the
  # host's file dialog must find it, and cmd and our programs must work from it); the suite's own
  # transforms apart.
  APP="$C/$APP_FOLDER"
  TOOLS="$C/qtools"
  mkdir -p "$APP" "$TOOLS"
  cp "$BUILD/app/Quorrin.exe" "$BUILD/cli/quorrin-flip.exe" "$SRC"/dist/*.bat "$SRC/dist/Readme.txt" "$APP/"
  # The same with a blank in the folder's name: the host cannot run a batch file from there.
  mkdir -p "$C/$BLANK_FOLDER"
  cp "$BUILD/app/Quorrin.exe" "$BUILD/cli/quorrin-flip.exe" "$SRC/dist/Quorrin_LR.bat" "$C/$BLANK_FOLDER/"

  crlf() { sed 's/$/\r/'; }
  # dump.bat: what the host hands a transform of ours (#zc #bz #h3), from every layer group (#g1) with
  # the groups' and layers' states (#gn), with coordinates from the paper's corner (#hp) so that
  # runs compare; dumpnobz.bat the same in drawing units.
  for v in dump dumpnobz; do
    {
      echo "@REM $v"
      echo "REM #jww"
      echo "REM #cd"
      echo "REM #zc"
      [ "$v" = dump ] && echo "REM #bz"
      echo "REM #hp"
      echo "REM #h3"
      echo "REM #g1"
      echo "REM #gn"
      echo "REM #e"
      echo "@echo off"
      echo "copy /y JWC_TEMP.TXT $v.txt > nul"
      echo "echo hq> JWC_TEMP.TXT"
    } | crlf >"$TOOLS/$v.bat"
  done
  # seed.bat, seedlayers.bat, seedink.bat: add the texts (and lines) of seed.txt, seedlayers.txt,
  # seedink.txt (a file not headed by "hd" adds to the drawing).
  local seed
  for seed in seed seedlayers seedink; do
    printf '@REM %s\nREM #jww\nREM #cd\nREM #bz\nREM #hp\nREM #e\n@echo off\ncopy /y %s.txt JWC_TEMP.TXT > nul\n' \
      "$seed" "$seed" | crlf >"$TOOLS/$seed.bat"
    python3 "$CHECK" "$seed" "$TOOLS/$seed.txt"
  done
  # C:\qnobz: every batch file of ours without #bz, beside its own copies of our programs (Quorrin.exe
  # reads the exchange file from its own folder). The host then writes drawing units and our programs
  # must scale each text's box by its layer group's scale.
  NOBZ="$C/qnobz"
  mkdir -p "$NOBZ"
  cp "$BUILD/app/Quorrin.exe" "$BUILD/cli/quorrin-flip.exe" "$NOBZ/"
  local f
  for f in "$SRC"/dist/*.bat; do
    LC_ALL=C grep -a -v '^REM #bz' "$f" >"$NOBZ/$(basename "$f")"
  done
  # ask.bat: the host's run-time option prompt (REM #c); records what reaches the batch file.
  {
    printf '@REM ask\nREM #jww\nREM #cd\nREM #h3\nREM #c 基点\nREM #e\n@echo off\n'
    printf 'echo [%%1][%%2][%%*]> ask.txt\necho hq> JWC_TEMP.TXT\n'
  } | iconv -f UTF-8 -t CP932 | crlf >"$TOOLS/ask.bat"
  # badset.bat: quorrin-flip as our batch files run it, asked for a base point that does not exist:
  # the host must show our error message and leave the drawing as it was.
  printf '@REM badset\nREM #jww\nREM #cd\nREM #zc\nREM #bz\nREM #h3\nREM #g1\nREM #gn\nREM #e\n@echo off\nC:\\%s\\quorrin-flip.exe --host --set 9 JWC_TEMP.TXT\n' \
    "$APP_FOLDER" | iconv -f UTF-8 -t CP932 | crlf >"$TOOLS/badset.bat"
  # wrong.bat: a deliberately wrong transform (tests/host/hosttool.cpp), for the screenshot check's
  # self-test.
  printf '@REM wrong\nREM #jww\nREM #cd\nREM #zc\nREM #bz\nREM #h3\nREM #e\n@echo off\nhosttool.exe wrong\n' | crlf >"$TOOLS/wrong.bat"

  echo "building inspect.exe (tests/wine) with the windows build's compiler"
  CXX=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
  "$CXX" -std=c++20 -O1 -municode -static -o "$WORK/inspect.exe" "$SRC/tests/wine/inspect.cpp" -lversion -lgdi32
  inspect() { timeout 60 wine "$WORK/inspect.exe" "$@"; }
  "$CXX" -std=c++20 -O1 -static -o "$TOOLS/hosttool.exe" "$HERE/hosttool.cpp"
}

# ---- the host's screen --------------------------------------------------------------------------
# Places are measured from the host's main window (MX, MY) and its file dialog (DX, DY); at
# 1280x1024 without a window manager Wine puts them at the same place every time.
MX=0 MY=0 DX=0 DY=0
HIGHLIGHT=3096FA       # a selected row in the dialog's tree and list
DRAW="820x582+80+58"   # the drawing area, from the main window

grab() {  # grab WxH+X+Y FILE: part of the screen, X and Y from the main window
  local w=${1%%x*} rest=${1#*x}
  local h=${rest%%+*} xy=${rest#*+}
  import -window root -crop "${w}x${h}+$((MX + ${xy%%+*}))+$((MY + ${xy#*+}))" +repage "$2"
}
count() {  # count FILE HEX: pixels of exactly that colour
  convert "$1" -depth 8 txt:- | grep -ci " #$2" || true
}
colour_at_least() {  # colour_at_least N HEX W H X Y (screen): at least N pixels of that colour there
  import -window root -crop "$3x$4+$5+$6" +repage "$WORK/probe.png"
  [ "$(count "$WORK/probe.png" "$2")" -ge "$1" ]
}
click() { xdotool mousemove "$((MX + $1))" "$((MY + $2))" click "${3:-1}"; }

host_window() { xdotool search --name ' - jw_win$' 2>/dev/null | head -n 1 | grep .; }
dialog_window() { xdotool search --name '^ファイル選択$' 2>/dev/null | head -n 1 | grep .; }
no_dialog() { [ -z "$(dialog_window)" ]; }
place_of() {  # place_of WINDOW: prints X Y
  xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p'
}
# Wine places and sizes a new window more than once: wait_in_place SECONDS FINDER waits until the
# window FINDER names has kept its place and size for a second, and leaves its place in $place.
place=""
last_geometry=""
still_count=0
in_place() {
  local w geometry
  w=$("$1") || return 1
  geometry=$(xdotool getwindowgeometry "$w" | tr -d '\n')
  if [ "$geometry" = "$last_geometry" ]; then still_count=$((still_count + 1)); else still_count=0; fi
  last_geometry=$geometry
  place=$(place_of "$w")
  [ "$still_count" -ge 5 ]
}
wait_in_place() {
  last_geometry=""
  still_count=0
  poll "$1" in_place "$2"
}
# The control bar, from its pixels: the greyed "選択確定" of a range prompt, the same in black once a
# range holds something, "外部変形再選択" once a transform is over, a white edit box while the host
# asks for a run-time option.
bar() {  # prints: grey-confirm black-confirm black-reselect white-edit
  grab 700x30+0+20 "$WORK/bar.png"
  local part
  for part in "60x20+421+6 A6A6A6" "60x20+421+6 000000" "96x24+2+3 000000" "200x10+450+11 FFFFFF"; do
    convert "$WORK/bar.png" -crop "${part% *}" +repage "$WORK/bar-part.png"
    printf '%s ' "$(count "$WORK/bar-part.png" "${part#* }")"
  done
}
bar_is() {  # bar_is range|selected|over|option
  local grey black reselect white
  read -r grey black reselect white <<<"$(bar)"
  case $1 in
    range) [ "$grey" -ge 180 ] && [ "$reselect" -lt 50 ] ;;
    selected) [ "$black" -ge 150 ] && [ "$reselect" -lt 50 ] ;;
    over) [ "$reselect" -ge 250 ] ;;
    option) [ "$white" -ge 1500 ] ;;
  esac
}

# The screen stops changing once the host has drawn everything: three pictures a poll apart agree.
still_pictures=0
still() {
  import -window root "$WORK/still-b.png"
  local diff
  diff=$(compare -metric AE "$WORK/still-a.png" "$WORK/still-b.png" null: 2>&1 || true)
  mv "$WORK/still-b.png" "$WORK/still-a.png"
  if [ "$diff" = 0 ]; then still_pictures=$((still_pictures + 1)); else still_pictures=0; fi
  [ "$still_pictures" -ge 2 ]
}
settle() { import -window root "$WORK/still-a.png"; still_pictures=0; poll 60 still; }

# Folders under C: as the dialog's tree lists them (case ignored), and a folder's batch files as its
# list shows them (by name, descending).
tree_row() { ls "$C" | LC_ALL=C sort -f | grep -n -x -F "$1" | cut -d: -f1; }
list_row() { (cd "$C/$1" && ls -- *.bat *.BAT 2>/dev/null) | LC_ALL=C sort -f -r | grep -n -x -F "$2" | cut -d: -f1; }

folder_selected() { colour_at_least 10 "$HIGHLIGHT" 100 3 $((DX + 70)) $((DY + 63 + 16 * ($1 - 1))); }
file_selected() { colour_at_least 10 "$HIGHLIGHT" 60 3 $((DX + 208)) $((DY + 43 + 13 * ($1 - 1))); }

# Opens 外変, picks FILE in FOLDER (under C:) and confirms it: the folder must show selected in the
# tree before the file is picked, and the file in the list before Enter.
start_transform() {
  local folder=$1 file=$2 trow frow i
  trow=$(tree_row "$folder")
  frow=$(list_row "$folder" "$file")
  [ -n "$trow" ] && [ -n "$frow" ] || { bad "$file: not found in C:\\$folder"; return 1; }
  for i in 1 2 3; do
    click 18 618
    poll 20 dialog_window >/dev/null && break
  done
  dialog_window >/dev/null || { bad "$file: the file dialog did not open"; return 1; }
  wait_in_place 30 dialog_window || { bad "$file: the file dialog did not settle"; return 1; }
  read -r DX DY <<<"$place"
  # The dialog opens on the folder last used, with the tree in focus; clicks before the tree shows
  # its selection can go astray.
  poll 10 colour_at_least 10 "$HIGHLIGHT" 180 300 $((DX + 20)) $((DY + 40)) || true
  if ! folder_selected "$trow"; then
    for i in 1 2 3; do
      xdotool mousemove $((DX + 100)) $((DY + 64 + 16 * (trow - 1))) click 1
      poll 10 folder_selected "$trow" && break
    done
  fi
  if ! folder_selected "$trow"; then
    cp "$WORK/probe.png" "$WORK/shots/probe-$file.png"
    bad "$file: could not open C:\\$folder in the dialog (dialog at $DX,$DY; tree row $trow: $(convert "$WORK/probe.png" -depth 8 txt:- | awk 'NR > 1 {print $3}' | sort | uniq -c | sort -rn | head -n 3 | tr -s ' \n' ' '))"
    return 1
  fi
  for i in 1 2 3 4 5; do
    xdotool mousemove $((DX + 246)) $((DY + 44 + 13 * (frow - 1))) click 1
    poll 5 file_selected "$frow" && break
  done
  # (The tree shows its selection only while it has the focus: the folder was checked above.)
  file_selected "$frow" || { bad "$file: could not select it in the dialog"; return 1; }
  xdotool key Return
  poll 30 no_dialog || { bad "$file: the dialog did not close"; return 1; }
}

# Selects every text: left click at the drawing area's upper left, right click (texts included) at
# its lower right, then 選択確定.
select_all() {
  poll 60 bar_is range || { bad "$1: no range prompt"; return 1; }
  local i
  for i in 1 2 3; do
    click 86 61 1
    # The range follows the mouse as a red frame once the host has its start.
    xdotool mousemove $((MX + 894)) $((MY + 637))
    poll 10 range_frame || continue
    click 894 637 3
    poll 10 bar_is selected && break
  done
  bar_is selected || { bad "$1: the range selected nothing"; return 1; }
  click 453 36
}

range_frame() {
  grab 200x5+600+635 "$WORK/frame.png"
  [ "$(count "$WORK/frame.png" FF0000)" -ge 100 ]
}

# Runs a dump transform and waits for its file and for the host to finish.
dump() {  # dump NAME(dump|dumpnobz) OUT
  rm -f "$TOOLS/$1.txt"
  start_transform qtools "$1.bat" && select_all "$1" || return 1
  poll 120 test -s "$TOOLS/$1.txt" || { bad "$1: no dump written"; return 1; }
  poll 120 bar_is over || { bad "$1: the host did not finish"; return 1; }
  settle || true
  cp "$TOOLS/$1.txt" "$2"
}

# The ink of a screenshot: every pixel not (nearly) white. Colours are left out on purpose: after a
# transform that changed nothing the host repaints the selection's highlight with the texts' own
# colours, which leaves their anti-aliased edges tinted.
ink() { convert "$1" -colorspace gray -threshold 95% -negate "$2"; }
ink_beyond() {  # ink_beyond A_INK B_INK: pixels of A's ink farther than 2 px (in x or y) from B's ink
  convert "$2" -morphology Dilate Square:2 -negate "$WORK/far.png"
  convert "$1" "$WORK/far.png" -compose multiply -composite -format '%[fx:int(mean*w*h+0.5)]' info:
}
# Compares two pictures of the drawing area, both taken after a full redraw (grab_drawing): sets
# shots_new (ink more than 2 px from any old ink), shots_bare (old ink more than 2 px from any new
# ink) and shots_differ (pixels of ink that differ at all).
shots_new=0 shots_bare=0 shots_differ=0
measure_shots() {  # measure_shots BEFORE AFTER
  ink "$1" "$WORK/ink-a.png"
  ink "$2" "$WORK/ink-b.png"
  shots_differ=$(compare -metric AE "$WORK/ink-a.png" "$WORK/ink-b.png" null: 2>&1 || true)
  shots_new=$(ink_beyond "$WORK/ink-b.png" "$WORK/ink-a.png")
  shots_bare=$(ink_beyond "$WORK/ink-a.png" "$WORK/ink-b.png")
}
compare_shots() {  # compare_shots WHAT BEFORE AFTER
  measure_shots "$2" "$3"
  if [ "$shots_new" = 0 ] && [ "$shots_bare" = 0 ]; then
    ok "$1: on screen, redrawn, every text within 2 px of where it was (ink differs in $shots_differ pixels)"
  else
    bad "$1: on screen, redrawn, ink moved: $shots_new new ink pixels more than 2 px from the old ink, $shots_bare old ones left bare ($shots_differ pixels differ; $2, $3)"
  fi
}

# The host shows 未実行, an error (he) and a notice (h#) in a box of its own at the drawing area's
# upper left: a frame of #9E9E9E around a lighter line and a grey face, drawn over the drawing, as
# wide as the message. The box is read, not the strip's dark pixels: a drawing's lines and texts reach
# that strip (a title frame, a note) and neither hide a message nor make one.
label_box() {  # label_box FILE: prints "X Y W H" of the label's box, nothing when there is none
  convert "$1" -depth 8 txt:- | awk -F'[,: ]+' '
    NR > 1 && /#9E9E9E/ { frame[$1 "," $2] = 1 }
    END {
      # The top frame: the first row with two frame pixels side by side near the left end; its
      # bottom row must be as wide, at least 10 rows down.
      for (y = 0; y < 20 && !found; y++) for (x = 0; x <= 40 && !found; x++)
        if (frame[x "," y] && frame[x + 1 "," y]) { left = x; top = y; found = 1 }
      if (!found) exit
      for (w = 0; frame[left + w "," top]; w++);
      for (bottom = top + 1; frame[left "," bottom]; bottom++);
      bottom--
      for (wb = 0; frame[left + wb "," bottom]; wb++);
      if (wb == w && bottom - top >= 10 && w >= 10) print left, top, w, bottom - top + 1
    }'
}
label_width() {  # label_width FILE: the box's width, 0 without one
  local x y w h
  read -r x y w h <<<"$(label_box "$1")"
  echo "${w:-0}"
}
# 未実行 as the host shows it after a dump, taken once a drawing is seeded: its box's place and the
# picture of the box.
IDLE_BOX=""
take_idle_label() {
  grab_label "$WORK/label.png"
  IDLE_BOX=$(label_box "$WORK/label.png")
  [ -n "$IDLE_BOX" ] || return 1
  local x y w h
  read -r x y w h <<<"$IDLE_BOX"
  convert "$WORK/label.png" -crop "${w}x${h}+${x}+${y}" +repage "$WORK/label-idle.png"
}
# A message: a box wider than the one of 未実行.
label_has_message() {
  grab_label "$WORK/label.png"
  [ "$(label_width "$WORK/label.png")" -gt "$(cut -d' ' -f3 <<<"$IDLE_BOX")" ]
}
# 未実行: the same box, pixel for pixel.
label_is_idle() {
  grab_label "$WORK/label.png"
  [ "$(label_box "$WORK/label.png")" = "$IDLE_BOX" ] || return 1
  local x y w h
  read -r x y w h <<<"$IDLE_BOX"
  convert "$WORK/label.png" -crop "${w}x${h}+${x}+${y}" +repage "$WORK/label-box.png"
  [ "$(compare -metric AE "$WORK/label-idle.png" "$WORK/label-box.png" null: 2>&1)" = 0 ]
}
# The strip's ink outside the label's box: what the drawing itself puts there.
strip_ink() {  # strip_ink FILE
  local x y w h
  read -r x y w h <<<"$(label_box "$1")"
  if [ -n "$w" ]; then
    convert "$1" -fill white -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" "$WORK/strip.png"
  else
    cp "$1" "$WORK/strip.png"
  fi
  convert "$WORK/strip.png" -colorspace gray -threshold 50% -negate -format '%[fx:int(mean*w*h+0.5)]' info:
}
# Waits for the screen to hold still, then for a message in the label.
message_shown() { settle || true; poll 20 label_has_message; }

# One run of one of our batch files over every text, between two dumps.
# run_ours WHAT FOLDER FILE MAP DUMP [ANSWER]: MAP as hostcheck.py; DUMP the dump in the same unit.
# ANSWER: "window" (our window, closed with Enter), "button:K" (the K-th button the batch file shows
# in the control bar), "left" or "right" (a click in the drawing where the batch file shows buttons
# with REM #k), or an answer typed into a REM #c prompt.
run_ours() {
  local what=$1 folder=$2 file=$3 map=$4 dumpname=$5 answer=${6:-}
  local tag
  tag=$(printf '%02d' "$step")-$(tr -cs 'A-Za-z0-9' '_' <<<"$what" | sed 's/_*$//')
  step=$((step + 1))
  local before="$RUNS/$tag.before.txt" out="$RUNS/$tag.out.txt" after="$RUNS/$tag.after.txt"
  cp "$LAST_DUMP" "$before"
  cp "$LAST_SHOT" "$WORK/shots/$tag-before.png"
  rm -f "$C/$folder/JWC_TEMP.TXT"
  start_transform "$folder" "$file" && select_all "$what" || return 0
  case $answer in
    window)
      if inspect wait 55000 >/dev/null && poll 30 window_has_focus; then
        import -window root "$WORK/shots/$tag-window.png"
        xdotool key Return
      else
        bad "$what: our window did not come up with the keyboard focus"
        return 0
      fi
      ;;
    "") ;;
    button:* | left | right)
      local k=${answer#button:}
      [ "$answer" = left ] || [ "$answer" = right ] && k=1
      # The host draws the buttons one by one: the bar is read once the screen has stopped changing.
      poll 60 buttons_shown "$k" && settle || { bad "$what: no buttons in the control bar"; return 0; }
      import -window root "$WORK/shots/$tag-buttons.png"
      case $answer in
        left) click 500 300 1 ;;
        right) click 500 300 3 ;;
        *) click_bar_button "$k" || { bad "$what: no button $k in the control bar"; return 0; } ;;
      esac
      ;;
    *)
      poll 60 bar_is option || { bad "$what: no option prompt"; return 0; }
      import -window root "$WORK/shots/$tag-prompt.png"
      type_answer "$answer"
      ;;
  esac
  if ! poll 120 starts_with_hd "$C/$folder/JWC_TEMP.TXT"; then
    # What the batch file's console said last (the host's log holds cmd's output), to tell our
    # program's failure from one of Wine's.
    bad "$what: our program wrote nothing (cmd said: $(tail -n 3 "$WORK/host.log" | iconv -f CP932 -t UTF-8 -c | tr -s '\r\n' ' '))"
    return 0
  fi
  cp "$C/$folder/JWC_TEMP.TXT" "$out"
  poll 120 bar_is over || { bad "$what: the host did not finish reading"; return 0; }
  # quorrin-flip --host and the window's OK end the output with a notice, which the host shows in its
  # label.
  local notice
  notice=$(LC_ALL=C grep -a '^h#' "$out" | iconv -f CP932 -t UTF-8 | tr -d '\r')
  if [ -z "$notice" ]; then
    bad "$what: our output ends with no notice (h#)"
  elif message_shown; then
    cp "$WORK/label.png" "$WORK/shots/$tag-notice.png"
    ok "$what: the host shows our notice ($WORK/shots/$tag-notice.png: $notice)"
  else
    bad "$what: no notice in the host's label ($notice)"
  fi
  dump "$dumpname" "$after" || return 0
  LAST_DUMP=$after
  grab_drawing "$WORK/shots/$tag-after.png"
  LAST_SHOT="$WORK/shots/$tag-after.png"
  checked moved "$what" "$map" "$before" "$out" "$after"
  compare_shots "$what" "$WORK/shots/$tag-before.png" "$WORK/shots/$tag-after.png"
}
# A run that must leave the drawing as it was: the host's file keeps "hq" (nothing chosen), or our
# program answers with an error (he) that the host shows, or the batch file cannot run at all and the
# host shows 未実行 (idle).
# run_refused WHAT FOLDER FILE EXPECT [ANSWER]: EXPECT is hq, he or idle; ANSWER as run_ours ("past": a
# click in the drawing past the buttons).
run_refused() {
  local what=$1 folder=$2 file=$3 expect=$4 answer=${5:-}
  local tag
  tag=$(printf '%02d' "$step")-$(tr -cs 'A-Za-z0-9' '_' <<<"$what" | sed 's/_*$//')
  step=$((step + 1))
  rm -f "$C/$folder/JWC_TEMP.TXT"
  start_transform "$folder" "$file" && select_all "$what" || return 0
  if [ "$answer" = past ]; then
    poll 60 buttons_shown 1 && settle || { bad "$what: no buttons in the control bar"; return 0; }
    import -window root "$WORK/shots/$tag-buttons.png"
    click 500 300 1
  fi
  poll 120 bar_is over || { bad "$what: the host did not finish"; return 0; }
  local first
  first=$(head -c 2 "$C/$folder/JWC_TEMP.TXT" 2>/dev/null || true)
  if [ "$expect" = he ]; then
    local message
    message=$(head -n 1 "$C/$folder/JWC_TEMP.TXT" | iconv -f CP932 -t UTF-8 | tr -d '\r')
    [ "$first" = he ] && ok "$what: our program answered with an error line ($message)" \
      || bad "$what: the exchange file starts with '$first', not he"
    if message_shown; then
      cp "$WORK/label.png" "$WORK/shots/$tag-error.png"
      ok "$what: the host shows the error in its label ($WORK/shots/$tag-error.png)"
    else
      bad "$what: no message in the host's label"
    fi
  elif [ "$expect" = idle ]; then
    # What cmd said, in the host's log.
    local said
    said=$(tail -n 5 "$WORK/host.log" | iconv -f CP932 -t UTF-8 -c | tr -d '\r' | grep -F "$file" | tail -n 1)
    [ "$first" = hq ] && ok "$what: nothing of ours ran, the host's file still starts with hq (cmd: ${said:-nothing})" \
      || bad "$what: the exchange file starts with '$first'"
    if settle && poll 20 label_is_idle; then
      cp "$WORK/label.png" "$WORK/shots/$tag-idle.png"
      ok "$what: the host shows 未実行, its box as a dump leaves it, pixel for pixel ($WORK/shots/$tag-idle.png)"
    else
      cp "$WORK/label.png" "$WORK/shots/$tag-label.png"
      bad "$what: the label does not show 未実行 ($WORK/shots/$tag-label.png; box '$(label_box "$WORK/label.png")', 未実行's '$IDLE_BOX')"
    fi
  else
    [ "$first" = hq ] && ok "$what: the host's file was left as it was (hq)" || bad "$what: the exchange file starts with '$first'"
  fi
  dump dump "$RUNS/$tag.after.txt" || return 0
  cmp -s "$LAST_DUMP" "$RUNS/$tag.after.txt" && ok "$what: the drawing is as it was" \
    || bad "$what: the drawing changed ($LAST_DUMP, $RUNS/$tag.after.txt)"
  LAST_DUMP="$RUNS/$tag.after.txt"
}
# One run of one of our batch files, then Esc, the host's undo (戻る): the drawing must be exactly as
# before the run. Under Wine the host takes no key after a run until it is clicked: a click on the
# status bar's prompt, which does nothing else, gives it the keyboard. One Esc then takes the whole
# run back (a second one would take back the run before it).
# run_taken_back WHAT FOLDER FILE
run_taken_back() {
  local what=$1 folder=$2 file=$3
  local tag
  tag=$(printf '%02d' "$step")-$(tr -cs 'A-Za-z0-9' '_' <<<"$what" | sed 's/_*$//')
  step=$((step + 1))
  rm -f "$C/$folder/JWC_TEMP.TXT"
  start_transform "$folder" "$file" && select_all "$what" || return 0
  poll 120 starts_with_hd "$C/$folder/JWC_TEMP.TXT" || { bad "$what: our program wrote nothing"; return 0; }
  cp "$C/$folder/JWC_TEMP.TXT" "$RUNS/$tag.out.txt"
  poll 120 bar_is over || { bad "$what: the host did not finish reading"; return 0; }
  # The notice comes once the host has carried out what we wrote.
  message_shown || { bad "$what: no notice in the host's label"; return 0; }
  local notice
  notice=$(label_width "$WORK/label.png")
  cp "$WORK/label.png" "$WORK/shots/$tag-notice.png"
  ok "$what: the host carried out our run and shows our notice ($WORK/shots/$tag-notice.png: $(LC_ALL=C grep -a '^h#' "$RUNS/$tag.out.txt" | iconv -f CP932 -t UTF-8 | tr -d '\r'))"
  click 300 655 1
  settle || true
  xdotool key Escape
  # The host repaints the view: the notice's box goes.
  if ! poll 60 label_other_than "$notice"; then
    bad "$what: Esc: the host still shows our notice"
    return 0
  fi
  settle || true
  dump dump "$RUNS/$tag.after.txt" || return 0
  checked same "$what: after Esc" "$LAST_DUMP" "$RUNS/$tag.after.txt"
  LAST_DUMP="$RUNS/$tag.after.txt"
  grab_drawing "$WORK/shots/$tag-after.png"
  compare_shots "$what: after Esc" "$LAST_SHOT" "$WORK/shots/$tag-after.png"
  LAST_SHOT="$WORK/shots/$tag-after.png"
}
label_other_than() {  # label_other_than WIDTH: the label's box is not that wide (or gone)
  grab_label "$WORK/label.png"
  [ "$(label_width "$WORK/label.png")" != "$1" ]
}
starts_with_hd() { [ "$(head -c 2 "$1" 2>/dev/null)" = hd ]; }
window_has_focus() { [ "$(inspect focus)" != none ]; }
type_answer() {  # an ASCII answer is typed; any other is pasted, as typing it through xdotool garbles it
  if LC_ALL=C grep -q '^[ -~]*$' <<<"$1"; then
    xdotool type --delay 80 "$1"
  else
    # xclip serves the clipboard as a job of ours until the paste has taken the text.
    printf '%s' "$1" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
    local clip=$!
    poll 10 clipboard_holds "$1" || true
    xdotool key ctrl+v
  fi
  poll 10 answer_shown || bad "the answer '$1' does not show in the prompt"
  [ -n "${clip:-}" ] && kill "$clip" 2>/dev/null || true
  xdotool key Return
}
clipboard_holds() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
answer_shown() {
  grab 230x14+440+28 "$WORK/answer.png"
  [ "$(count "$WORK/answer.png" 000000)" -ge 10 ]
}

# Starts the host on DRAWING (empty: a new drawing) with its settings as on first start, the
# transform dialog opening on the suite's folder.
start_host() {
  timeout 60 wineserver -k 2>/dev/null || true
  timeout 60 wineserver -w 2>/dev/null || true
  wine reg delete 'HKCU\Software\Jw_cad' /f >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Jw_cad\jw_win\Folder' /v GAIBU /d 'C:\qtools' /f >/dev/null 2>&1
  (cd "$C/jww" && exec wine 'C:\jww\Jw_win.exe' "$@") >>"$WORK/host.log" 2>&1 &
  poll 180 host_window >/dev/null || { bad "the host did not start"; return 1; }
  # Wine moves and sizes the window once the host has read its settings, and the tool bar is drawn
  # last: the place counts once it has held still for a second with the tool bar there.
  wait_in_place 180 host_window || { bad "the host's window did not settle"; return 1; }
  read -r MX MY <<<"$place"
  poll 120 colour_at_least 20 000000 40 16 $((MX + 2)) $((MY + 610)) || { bad "the host's tool bar did not appear"; return 1; }
  settle || true
}

# One drawing: seed, check what the host stored, run every batch file of ours.

# ---- views, buttons, layers and scales ----------------------------------------------------------

# A full redraw: both mouse buttons pressed in the drawing (the right one first and a moment apart,
# or the host takes a left-button drag and starts the circle command) and dragged up-right, which shows the whole paper anew. After a
# transform the host repaints only part of the view, so pictures to compare are taken after this.
redraw() {
  # The host reads a drag from the mouse's moves over time: the gesture is paced like a hand's.
  xdotool mousemove $((MX + 450)) $((MY + 400)) mousedown 3 sleep 0.1 mousedown 1 sleep 0.3 \
    mousemove $((MX + 490)) $((MY + 360)) sleep 0.2 mousemove $((MX + 540)) $((MY + 310)) sleep 0.3 \
    mouseup 1 sleep 0.1 mouseup 3
  # The mouse goes where no rubber band or highlight follows it.
  xdotool mousemove $((MX + 1100)) $((MY + 300))
  settle || true
}
# The drawing area after a full redraw. While a range is selected, and after a transform, the host
# marks its reference point with a red circle: pure red is masked, in every picture alike.
grab_drawing() {  # grab_drawing FILE
  redraw
  grab "$DRAW" "$1"
  convert "$1" -fill white -opaque '#FF0000' "$1"
}

# The buttons a transform's REM #i or REM #k shows in the control bar after the range, left to right:
# prints the x of each button's right edge (its dark border), from the main window.
bar_button_edges() {
  grab 720x1+0+37 "$WORK/buttons.png"
  convert "$WORK/buttons.png" -depth 8 txt:- | awk -F'[,:]' 'NR > 1 && /#6A6A6A/ {print $1}'
}
buttons_shown() {  # buttons_shown N: at least N buttons
  [ "$(bar_button_edges | wc -l)" -ge "$1" ]
}
click_bar_button() {  # click_bar_button K: the K-th button (1-based)
  local edges left=4 right
  mapfile -t edges < <(bar_button_edges)
  [ "${#edges[@]}" -ge "$1" ] || return 1
  [ "$1" -gt 1 ] && left=${edges[$(($1 - 2))]}
  right=${edges[$(($1 - 1))]}
  click $(((left + right) / 2)) 37
}

# The label at the drawing area's upper left where the host shows 未実行, a transform's error (he)
# and its notice (h#).
grab_label() { grab 760x20+82+62 "$1"; }

# The layer-group bar and the layer bar (the write group's layers): 0-7 in the left column, 8-F in
# the right, 21 px apart.
group_button() { printf '%s %s\n' $((951 + 19 * ($1 / 8))) $((428 + 21 * ($1 % 8))); }
layer_button() { printf '%s %s\n' $((912 + 18 * ($1 / 8))) $((428 + 21 * ($1 % 8))); }
# A right click makes a group or layer the write one; a left click changes its state (here: editable
# to hidden to display-only); with Ctrl it protects it.
press_group() {  # press_group G [button] [keys]
  local x y
  read -r x y <<<"$(group_button "$1")"
  press_at "$x" "$y" "${2:-1}" "${3:-}"
}
press_layer() {
  local x y
  read -r x y <<<"$(layer_button "$1")"
  press_at "$x" "$y" "${2:-1}" "${3:-}"
}
press_at() {  # press_at X Y BUTTON [KEYS]: a click, holding KEYS (e.g. ctrl)
  xdotool mousemove $((MX + $1)) $((MY + $2))
  [ -n "$4" ] && xdotool keydown "$4"
  xdotool click "$3"
  [ -n "$4" ] && xdotool keyup "$4"
  settle || true
}

# Gives the write layer group the scale 1/DENOMINATOR through the host's own dialog (縮尺・読取
# 設定, opened from the status bar), real sizes kept.
scale_dialog() { xdotool search --name '^縮尺・読取' 2>/dev/null | head -n 1 | grep .; }
set_scale() {  # set_scale DENOMINATOR
  local w x y
  click 773 655
  poll 20 scale_dialog >/dev/null || { bad "the scale dialog did not open"; return 1; }
  wait_in_place 20 scale_dialog || true
  read -r x y <<<"$place"
  # The denominator's box has the focus with its text selected.
  xdotool type --delay 80 "$1"
  xdotool mousemove $((x + 365)) $((y + 54)) click 1
  poll 20 no_scale_dialog || { bad "the scale dialog did not close"; return 1; }
  settle || true
}
no_scale_dialog() { [ -z "$(scale_dialog)" ]; }
