#!/usr/bin/env bash
# Whole processes side by side: each round runs every given quorrin-flip (--type lr FILE -o OUT), each
# one followed by the floor program on the same file, and takes wall time (date +%s%N around the run),
# user and system time, peak resident set and minor page faults (/usr/bin/time) of every run. Prints
# per program the medians, the median, least and largest of the pairwise wall ratios (each run against
# the floor run just after it), and peak memory against the file's size.
#   usage: bash bench/pairs.sh FILE [FLIP...]        (PAIRS=9; FLIP defaults to build/bench's; the floor
#          is build/bench/bench/quorrin_floor or FLOOR=...; bench/e2e.sh builds both)
set -euo pipefail

in=$1
shift
flips=("$@")
[ ${#flips[@]} -gt 0 ] || flips=(build/bench/cli/quorrin-flip)
floor=${FLOOR:-build/bench/bench/quorrin_floor}
pairs=${PAIRS:-9}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run LABEL CMD...: appends "label wall_ns user_s system_s peak_kb minor_faults" to the record.
run() {
  local label=$1 start end
  shift
  start=$(date +%s%N)
  /usr/bin/time -f '%U %S %M %R' -o "$work/time" "$@" >/dev/null
  end=$(date +%s%N)
  echo "$label $((end - start)) $(tail -n 1 "$work/time")" >>"$work/record"
}

: >"$work/record"
for ((r = 0; r < pairs; r++)); do
  for k in "${!flips[@]}"; do
    run "flip$k" "${flips[$k]}" --type lr "$in" -o "$work/out"
    run floor "$floor" "$in" "$work/out"
  done
done

bytes=$(stat -c %s "$in")
echo "$(basename "$in"): $bytes bytes, $pairs pairs per program"
for k in "${!flips[@]}"; do
  awk -v me="flip$k" -v name="${flips[$k]}" -v bytes="$bytes" '
    function median(a, n,    i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    $1 == me { mine = 1; n++; w[n] = $2 / 1e9; u[n] = $3; s[n] = $4; m[n] = $5 / 1024; f[n] = $6; next }
    $1 == "floor" && mine { mine = 0; fw[n] = $2 / 1e9; fu[n] = $3; fs[n] = $4; fm[n] = $5 / 1024; ff[n] = $6 }
    END {
      lo = hi = w[1] / fw[1]
      for (i = 1; i <= n; i++) { q[i] = w[i] / fw[i]; if (q[i] < lo) lo = q[i]; if (q[i] > hi) hi = q[i]; peak = m[i] > peak ? m[i] : peak }
      mib = bytes / 1048576
      printf "%s\n", name
      printf "  wall   %.3f s against the floor'\''s %.3f s; pairwise ratio median %.2f (%.2f to %.2f)\n", median(w, n), median(fw, n), median(q, n), lo, hi
      printf "  user   %.2f s against %.2f s; system %.2f s against %.2f s\n", median(u, n), median(fu, n), median(s, n), median(fs, n)
      pm = median(m, n)
      printf "  peak   %.1f MiB (largest %.1f) = %.2f x the file; the floor %.1f MiB = %.2f x\n", pm, peak, pm / mib, median(fm, n), median(fm, n) / mib
      printf "  minor page faults %d against %d\n", median(f, n), median(ff, n)
    }' "$work/record"
done
