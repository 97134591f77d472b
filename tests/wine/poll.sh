# Sourced by the Wine scripts (tests/wine, tests/host). Each sets WORK, its scratch folder, first and
# ends the Xvfb in xvfb_pid and the Wine server of WINEPREFIX when it exits.

# poll SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds; false when the deadline passes
# first.
poll() {
  local secs=$1 end
  shift
  end=$((SECONDS + secs))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.2
  done
}

# start_xvfb SCREEN (e.g. 1024x768x24): a private X server on a display number it picks itself;
# sets xvfb_pid and exports DISPLAY.
start_xvfb() {
  echo "starting Xvfb"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
  xvfb_pid=$!
  poll 30 test -s "$WORK/display" || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$WORK/display")"
}

# new_wine_prefix BOOT_SECONDS SETTLE_SECONDS: a Wine prefix of its own in $WORK/prefix, Japanese
# (the locale gives the ANSI code page 932), without Mono and Gecko. Where 32-bit programs run through
# qemu-user (scripts/install-deps.sh), QEMU_CPU=max gives them every instruction set extension, SSE2
# included; elsewhere it is not read.
new_wine_prefix() {
  export WINEPREFIX="$WORK/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8
  export QEMU_CPU=max
  echo "creating the Wine prefix"
  timeout "$1" wineboot -i >"$WORK/wineboot.log" 2>&1
  timeout "$2" wineserver -w
}
