#!/usr/bin/env bash
# End to end: times quorrin-flip against the floor program (bench/floor.cpp: read, tokenise, parse and
# reformat every number, write) on generated exchange files, alternating the two commands, and
# prints the median wall time and the peak memory of each.
#   usage: bash bench/e2e.sh            (RUNS=5 by default; SIZES="100000 1000000 5000000")
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-5}
sizes=${SIZES:-"100000 1000000 5000000"}
cp932_size=${CP932_SIZE:-1000000}
build=build/bench

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORRIN_BUILD_BENCH=ON -DQUORRIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 2 --target quorrin-flip quorrin_floor >/dev/null
flip=$build/cli/quorrin-flip
floor=$build/bench/quorrin_floor

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_once CMD...: prints "nanoseconds peak_kilobytes" of one run.
run_once() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null
  end=$(date +%s%N)
  echo "$((end - start)) $(tail -n 1 "$work/rss")"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-22s %9s %10s %10s %7s %10s %9s %9s\n' file MB floor_s flip_s ratio flip_MB mem/file ns/entity
measure() { # name entities file
  local name=$1 n=$2 in=$3 i bytes
  bytes=$(stat -c %s "$in")
  : >"$work/floor.t"; : >"$work/flip.t"; : >"$work/flip.m"
  for ((i = 0; i < runs; i++)); do
    read -r t m < <(run_once "$floor" "$in" "$work/floor.out")
    echo "$t" >>"$work/floor.t"
    read -r t m < <(run_once "$flip" --type lr "$in" -o "$work/flip.out")
    echo "$t" >>"$work/flip.t"
    echo "$m" >>"$work/flip.m"
  done
  local ft qt qm
  ft=$(median <"$work/floor.t")
  qt=$(median <"$work/flip.t")
  qm=$(sort -n "$work/flip.m" | tail -n 1)
  awk -v name="$name" -v b="$bytes" -v ft="$ft" -v qt="$qt" -v qm="$qm" -v n="$n" 'BEGIN {
    printf "%-22s %9.1f %10.3f %10.3f %7.2f %10.1f %9.2f %9.0f\n", name, b / 1e6, ft / 1e9, qt / 1e9, qt / ft,
           qm / 1024, qm * 1024 / b, qt / n }'
}

for n in $sizes; do
  python3 bench/gen_big.py "$n" "$work/utf8_$n.txt"
  measure "utf8 $n" "$n" "$work/utf8_$n.txt"
  rm -f "$work/utf8_$n.txt"
done
python3 bench/gen_big.py "$cp932_size" "$work/cp932.txt" --cp932
measure "cp932 $cp932_size" "$cp932_size" "$work/cp932.txt"
