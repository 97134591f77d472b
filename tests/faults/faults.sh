#!/usr/bin/env bash
# Fault injection around the save of the exchange file and of the settings file.
#   usage: faults.sh readonly|diskfull|filesize|kill|memory QUORRIN_FLIP FAULT_SAVE WORK [FAULT_CAPI]
# Two writers are tried: quorrin-flip (reports the failure, exit 1, leaves the file as it was) and
# fault_save, the window's save path (SaveTempFile / SaveDatFile: a failed save deletes the file it
# was writing, so the host finds none). Whatever happens, the exchange file afterwards is the host's
# bytes, a complete output, or (for the window's path, after a failed save) absent; never partial.
# Means, chosen by what the machine allows, and printed: tmpfs mounts in a private mount namespace
# (root with mount and unshare), else an unprivileged user through setpriv, else the platform's
# write hook. Tests run as root, and root ignores file permissions, hence the mounts.
set -uo pipefail

scenario=$1
flip=$2
save=$3
work=$4/$scenario
capi=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

# Mounts made inside a private namespace vanish with it, even when the test is killed.
if [ -z "${QUORRIN_FAULTS_NS:-}" ] && [ "$(id -u)" = 0 ] && unshare --mount --propagation private true 2>/dev/null; then
  QUORRIN_FAULTS_NS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi

fail() { echo "faults $scenario: FAILED: $*" >&2; exit 1; }
note() { echo "faults $scenario: $*"; }

mounted=()
cleanup() {
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
rm -rf "$work"
mkdir -p "$work"

can_mount() {
  [ -n "${QUORRIN_FAULTS_NS:-}" ] || return 1
  mkdir -p "$work/probe"
  mount -t tmpfs -o size=64k tmpfs "$work/probe" 2>/dev/null || return 1
  umount "$work/probe"
}

mount_tmpfs() { # folder size
  mkdir -p "$1"
  mount -t tmpfs -o "size=$2" tmpfs "$1" || fail "cannot mount a tmpfs at $1"
  mounted+=("$1")
}

# A drawing of n entities in the exchange file's form (plain lines, texts, circles), CP932 text.
make_input() { # path entities
  python3 - "$1" "$2" <<'EOF'
import sys
path, n = sys.argv[1], int(sys.argv[2])
lines = ["lg0", "ly0", "lc1", "lt1", "cn1", "cc0"]
for i in range(n):
    k = i % 4
    if k == 0:
        lines.append(f"{i * 0.5} {i * 0.25} {i * 0.5 + 10} {i * 0.25 - 3.125}")
    elif k == 1:
        lines.append(f'ch {i} {-i} 1 0 "通り芯 X{i}')
    elif k == 2:
        lines.append(f"ci {i * 0.1} {i * 0.2} {i % 97 + 1}")
    else:
        lines.append(f"cc{i % 9}")
        lines.append(f'cv {i * 2.5} {i} 0 1 "ｶﾀｶﾅ {i}')
with open(path, "wb") as f:
    f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))
EOF
}

only_file() { # folder name...: the folder holds exactly these names
  local want got
  want=$(printf '%s\n' "${@:2}" | sort)
  got=$(ls -A "$1" | sort)
  [ "$want" = "$got" ] || fail "folder $1 holds: $(echo $got)"
}

# run_flip EXPECTED_STATUS FILE: quorrin-flip in place; checks the status and one line on stderr.
run_flip() {
  local status
  "$flip" --type lr "$2" 2>"$work/flip.err" >/dev/null
  status=$?
  [ "$status" = "$1" ] || fail "quorrin-flip exit $status, expected $1: $(cat "$work/flip.err")"
  if [ "$status" = 1 ]; then
    [ "$(wc -l <"$work/flip.err")" = 1 ] || fail "expected one line on stderr: $(cat "$work/flip.err")"
  fi
}

window_save() { # args...: prints fault_save's word
  "$save" "$@" || fail "fault_save $* exit $?"
}

settings_supported() { "$save" settings "$work/probe.dat" 1 2 3 >/dev/null 2>&1; local s=$?; rm -f "$work/probe.dat"; [ "$s" = 0 ]; }

input=$work/host.txt
make_input "$input" 4000
printf '300\r\n200\r\n2\r\n' >"$work/host.dat"
"$flip" --type lr "$input" -o "$work/complete.txt" || fail "reference run failed"

case "$scenario" in
readonly)
  d=$work/ro
  if can_mount; then
    means="read-only tmpfs mount"
    mount_tmpfs "$d" 16m
    cp "$input" "$d/JWC_TEMP.TXT"
    cp "$work/host.dat" "$d/Quorrin.dat"
    mount -o remount,ro "$d" || fail "cannot remount read-only"
    as=()
  elif command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
    means="unprivileged user (setpriv, folder mode 555)"
    mkdir -p "$d"
    cp "$input" "$d/JWC_TEMP.TXT"
    cp "$work/host.dat" "$d/Quorrin.dat"
    chmod 644 "$d/JWC_TEMP.TXT" "$d/Quorrin.dat"
    chmod 555 "$d"
    chmod 755 "$work"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  else
    note "neither mounts nor another user are available; the write hook covers this in the unit tests"
    exit 77
  fi
  note "means: $means"
  flip_ro() { "${as[@]}" "$flip" "$@"; }
  flip_ro --type lr "$d/JWC_TEMP.TXT" 2>"$work/flip.err" && fail "quorrin-flip succeeded in a read-only folder"
  cmp -s "$d/JWC_TEMP.TXT" "$input" || fail "quorrin-flip changed the file"
  flip_ro --type lr "$d/JWC_TEMP.TXT" -o "$d/out.txt" 2>/dev/null && fail "quorrin-flip wrote beside the input"
  only_file "$d" JWC_TEMP.TXT Quorrin.dat
  note "quorrin-flip: exit 1, '$(cat "$work/flip.err")', exchange file kept"
  word=$("${as[@]}" "$save" exchange "$d/JWC_TEMP.TXT")
  [ "$word" = failed ] || fail "the window's save reported '$word'"
  cmp -s "$d/JWC_TEMP.TXT" "$input" || fail "the window's save changed the file"
  only_file "$d" JWC_TEMP.TXT Quorrin.dat
  note "window save: failed, could not delete either: exchange file kept"
  if settings_supported; then
    word=$("${as[@]}" "$save" settings "$d/Quorrin.dat" 10 20 1)
    [ "$word" = saved ] && fail "settings saved into a read-only folder"
    cmp -s "$d/Quorrin.dat" "$work/host.dat" || fail "the settings file changed"
    only_file "$d" JWC_TEMP.TXT Quorrin.dat
    note "settings save: failed, settings file kept"
  else
    note "settings: the window is not part of this build, not tried"
  fi
  ;;

diskfull)
  d=$work/full
  size=$(stat -c %s "$input")
  if can_mount; then
    # Room for the host's file and 16 KiB more: the output, as large again, cannot fit.
    mount_tmpfs "$d" $(((size / 4096 + 5) * 4096))
    note "means: tmpfs of $(((size / 4096 + 5) * 4))k holding a ${size}-byte exchange file"
    cp "$input" "$d/JWC_TEMP.TXT"
    run_flip 1 "$d/JWC_TEMP.TXT"
    cmp -s "$d/JWC_TEMP.TXT" "$input" || fail "quorrin-flip changed the file on a full disk"
    only_file "$d" JWC_TEMP.TXT
    note "quorrin-flip: exit 1, '$(cat "$work/flip.err")', exchange file kept, no temporary left"
    word=$(window_save exchange "$d/JWC_TEMP.TXT")
    [ "$word" = failed ] || fail "the window's save reported '$word'"
    [ ! -e "$d/JWC_TEMP.TXT" ] || fail "the window's failed save left a file"
    only_file "$d"
    note "window save: failed, exchange file deleted (the host finds none), no temporary left"
    if settings_supported; then
      cp "$work/host.dat" "$d/Quorrin.dat"
      dd if=/dev/zero of="$d/filler" bs=4096 2>/dev/null
      word=$(window_save settings "$d/Quorrin.dat" 10 20 1)
      [ "$word" = failed ] || fail "settings saved on a full disk"
      [ ! -e "$d/Quorrin.dat" ] || fail "the failed settings save left a file"
      note "settings save on a full disk: failed, settings file deleted (next start takes the defaults)"
    fi
  else
    note "means: the platform's write hook (no mounts here)"
    cp "$input" "$work/JWC_TEMP.TXT"
    word=$(window_save exchange "$work/JWC_TEMP.TXT" 1000)
    [ "$word" = failed ] && [ ! -e "$work/JWC_TEMP.TXT" ] || fail "write hook: '$word'"
    note "window save with writes failing after 1000 bytes: failed, exchange file deleted"
  fi
  ;;

filesize)
  d=$work/limit
  mkdir -p "$d"
  limit_kb=64
  note "means: ulimit -f ${limit_kb} (KiB) on a $(stat -c %s "$input")-byte exchange file"
  cp "$input" "$d/JWC_TEMP.TXT"
  (trap '' XFSZ; ulimit -f $limit_kb; exec "$flip" --type lr "$d/JWC_TEMP.TXT") 2>"$work/flip.err"
  status=$?
  [ "$status" = 1 ] || fail "with SIGXFSZ ignored quorrin-flip exit $status: $(cat "$work/flip.err")"
  cmp -s "$d/JWC_TEMP.TXT" "$input" || fail "quorrin-flip changed the file"
  only_file "$d" JWC_TEMP.TXT
  note "SIGXFSZ ignored: quorrin-flip exit 1, '$(cat "$work/flip.err")', exchange file kept"
  # quorrin-flip ignores SIGXFSZ itself, so a shell that leaves it at its default changes nothing.
  (trap - XFSZ; ulimit -f $limit_kb; exec "$flip" --type lr "$d/JWC_TEMP.TXT") 2>"$work/flip.err"
  status=$?
  [ "$status" = 1 ] || fail "with SIGXFSZ at its default quorrin-flip exit $status: $(cat "$work/flip.err")"
  cmp -s "$d/JWC_TEMP.TXT" "$input" || fail "quorrin-flip changed the file"
  only_file "$d" JWC_TEMP.TXT
  note "SIGXFSZ default: quorrin-flip still exits 1, exchange file kept, no temporary left"
  word=$(trap '' XFSZ; ulimit -f $limit_kb; exec "$save" exchange "$d/JWC_TEMP.TXT")
  [ "$word" = failed ] || fail "the window's save reported '$word'"
  [ ! -e "$d/JWC_TEMP.TXT" ] || fail "the window's failed save left a file"
  only_file "$d"
  note "window save, SIGXFSZ ignored: failed, exchange file deleted, no temporary left"
  ;;

kill)
  rounds=${QUORRIN_KILL_ROUNDS:-60}
  entities=${QUORRIN_KILL_ENTITIES:-400000}
  big=$work/big.txt
  make_input "$big" "$entities"
  # The window answers as the batch files run quorrin-flip, for the host: with the host's notice.
  "$flip" --host --type lr "$big" -o "$work/big_complete.txt" || fail "reference run failed"
  cp "$big" "$work/JWC_TEMP.TXT"
  word=$(window_save exchange "$work/JWC_TEMP.TXT")
  cmp -s "$work/JWC_TEMP.TXT" "$work/big_complete.txt" || fail "the window's save and quorrin-flip write different bytes"
  # One full run of each writer gives the span over which the kills are spread.
  start=$(date +%s%N)
  cp "$big" "$work/JWC_TEMP.TXT"
  "$flip" --host --type lr "$work/JWC_TEMP.TXT" || fail "full run failed"
  span_ms=$((($(date +%s%N) - start) / 1000000))
  note "means: kill -9 at random moments over ${rounds} runs on a $(stat -c %s "$big")-byte file of $entities entities (a full run takes ${span_ms} ms)"
  kept=0 complete=0 strays=0 in_write=0
  RANDOM=7
  for ((r = 0; r < rounds; r++)); do
    cp "$big" "$work/JWC_TEMP.TXT"
    # Most kills fall in the second half of a run, where the output is encoded and written.
    if ((r % 4 == 0)); then
      delay=$((RANDOM % (span_ms + 1)))
    else
      delay=$((span_ms / 2 + RANDOM % (span_ms * 7 / 10 + 1)))
    fi
    if ((r % 2 == 0)); then
      "$flip" --host --type lr "$work/JWC_TEMP.TXT" 2>/dev/null &
    else
      "$save" exchange "$work/JWC_TEMP.TXT" >/dev/null &
    fi
    pid=$!
    if ((r % 3 == 2)); then
      # Aimed at the write itself: wait (with a deadline) for the temporary file to appear, then
      # kill within a few milliseconds, while it is being filled or flushed.
      deadline=$(($(date +%s%N) + span_ms * 3000000 + 2000000000))
      while ! compgen -G "$work/JWC_TEMP.TXT.~*" >/dev/null && kill -0 "$pid" 2>/dev/null &&
        (($(date +%s%N) < deadline)); do :; done
      delay=$((RANDOM % 8))
      in_write=$((in_write + 1))
    fi
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if cmp -s "$work/JWC_TEMP.TXT" "$big"; then
      kept=$((kept + 1))
    elif cmp -s "$work/JWC_TEMP.TXT" "$work/big_complete.txt"; then
      complete=$((complete + 1))
    else
      fail "round $r (kill after ${delay} ms): the exchange file is neither the host's nor a complete output"
    fi
    n=$(ls -A "$work" | grep -c '^JWC_TEMP.TXT.~')
    strays=$((strays + n))
    rm -f "$work"/JWC_TEMP.TXT.~*
  done
  note "kill -9 over $rounds runs ($in_write aimed at the write): $kept left the host's file, $complete a complete output, 0 partial; $strays temporary file(s) left by killed runs"
  ;;
memory)
  if [ -n "${QUORRIN_SANITIZED:-}" ]; then
    note "a sanitizer's run-time reserves more address space than a limit can leave; not tried"
    exit 77
  fi
  # The records of a million entities take about 170 MB, more than the limit; the small input and
  # each program's start fit well within it.
  limit_kb=131072
  big=$work/big.txt
  make_input "$big" 1000000
  note "means: ulimit -v ${limit_kb} (KiB) on a $(stat -c %s "$big")-byte file of 1000000 entities"
  d=$work/mem
  mkdir -p "$d"
  limited() { (ulimit -v $limit_kb; exec "$@"); }
  cp "$input" "$d/JWC_TEMP.TXT"
  limited "$flip" --type lr "$d/JWC_TEMP.TXT" 2>"$work/flip.err" ||
    fail "the small input failed under the limit: $(cat "$work/flip.err")"
  for host in "" --host; do
    cp "$big" "$d/JWC_TEMP.TXT"
    limited "$flip" $host --type lr "$d/JWC_TEMP.TXT" 2>"$work/flip.err"
    status=$?
    [ "$status" = 4 ] || fail "quorrin-flip $host exit $status, expected 4: $(cat "$work/flip.err")"
    grep -q "out of memory" "$work/flip.err" || fail "quorrin-flip $host said: $(cat "$work/flip.err")"
    [ "$(wc -l <"$work/flip.err")" = 1 ] || fail "expected one line on stderr: $(cat "$work/flip.err")"
    cmp -s "$d/JWC_TEMP.TXT" "$big" || fail "quorrin-flip $host changed the file"
    only_file "$d" JWC_TEMP.TXT
    note "quorrin-flip $host: exit 4, '$(cat "$work/flip.err")', exchange file kept"
  done
  word=$(limited "$save" exchange "$d/JWC_TEMP.TXT")
  [ "$word" = failed ] || fail "the window's save reported '$word'"
  cmp -s "$d/JWC_TEMP.TXT" "$big" || fail "the window changed or removed the file"
  only_file "$d" JWC_TEMP.TXT
  note "window: nothing written, exchange file kept as the host wrote it"
  if [ -n "$capi" ]; then
    got=$(limited "$capi" "$input")
    [ "${got%% *}" = 0 ] || fail "the C interface could not read the small input under the limit: $got"
    got=$(limited "$capi" "$big")
    [ "$got" = "4 0 out of memory" ] || fail "the C interface's read said '$got', expected '4 0 out of memory'"
    note "C interface: qr_open_file QR_NOMEM (4), no entity left on the handle, 'out of memory'"
  fi
  ;;
*)
  fail "unknown scenario"
  ;;
esac
note "passed"
