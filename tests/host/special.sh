#!/usr/bin/env bash
# The host's own count of special-character sequences ("^u2", "^c1", ...), tried in the host: a new
# drawing gets the trial texts of tests/host/special.py (all at code 0), a dump reads back the
# length the host gives each (the length of its direction vector), and special.py prints the table.
# Then every text is handed back at code 2 with its point moved along the vector by the vector's
# length: the ink must not move if the host's box runs from the point of code 0 along the vector for
# the vector's length. Last, every text goes back to code 0 moved by the fixed-pitch count of its
# characters instead: where that count differs from the host's, the ink moves.
#
# Usage: tests/host/special.sh HOST_DIR WINDOWS_BUILD_DIR   (writes WINDOWS_BUILD_DIR/host-special/)
set -euo pipefail

usage="usage: tests/host/special.sh HOST_DIR WINDOWS_BUILD_DIR"
SRC=$(cd "$(dirname "$0")/../.." && pwd)
HOST=$(cd "${1:?$usage}" && pwd)
BUILD=$(cd "${2:?$usage}" && pwd)
HERE="$SRC/tests/host"
WORK="$BUILD/host-special${SPECIAL_TRIAL:+-$SPECIAL_TRIAL}"
CHECK="$HERE/hostcheck.py"

# shellcheck source=tests/host/lib.sh
source "$HERE/lib.sh"
prepare_host

crlf() { sed 's/$/\r/'; }
python3 "$HERE/special.py" seed "$TOOLS/special.txt" ${SPECIAL_TRIAL:-}
printf '@REM special\nREM #jww\nREM #cd\nREM #bz\nREM #hp\nREM #e\n@echo off\ncopy /y special.txt JWC_TEMP.TXT > nul\n' |
  crlf >"$TOOLS/special.bat"
# boxes.bat hands back boxes.txt (made from the last dump) over a range of every text.
printf '@REM boxes\nREM #jww\nREM #cd\nREM #zc\nREM #bz\nREM #hp\nREM #h3\nREM #g1\nREM #e\n@echo off\ncopy /y boxes.txt JWC_TEMP.TXT > nul\n' |
  crlf >"$TOOLS/boxes.bat"

RUNS="$WORK/runs"
mkdir -p "$RUNS"
start_host || exit 1
start_transform qtools special.bat || exit 1
poll 300 bar_is over || { bad "the seed transform did not finish"; exit 1; }
dump dump "$RUNS/00-seeded.txt" || exit 1
python3 "$HERE/special.py" table "$RUNS/00-seeded.txt" >"$WORK/table.md"
ok "seeded and dumped: $(grep -c '^| [0-9]' "$WORK/table.md") texts ($WORK/table.md)"
grab_drawing "$WORK/shots/seeded.png"

boxes_run() {  # boxes_run NAME MODE: hands back the last dump's texts moved by MODE, then dumps
  python3 "$HERE/special.py" "$2" "$3" "$TOOLS/boxes.txt"
  cp "$TOOLS/boxes.txt" "$RUNS/$1.out.txt"
  start_transform qtools boxes.bat && select_all "$1" || return 1
  poll 300 bar_is over || { bad "$1: the host did not finish"; return 1; }
  dump dump "$RUNS/$1.after.txt" || return 1
  grab_drawing "$WORK/shots/$1.png"
  measure_shots "$WORK/shots/seeded.png" "$WORK/shots/$1.png"
  echo "  $1: $shots_new new ink pixels more than 2 px from the old ink, $shots_bare left bare, $shots_differ differ"
}
[ -n "${SPECIAL_TRIAL:-}" ] && exit 0
boxes_run 01-code2-by-host-length boxes "$RUNS/00-seeded.txt"
boxes_run 02-code0-by-count count "$RUNS/01-code2-by-host-length.after.txt"

echo "took $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
echo "$passed passed, $failed failed"
