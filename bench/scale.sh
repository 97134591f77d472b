#!/usr/bin/env bash
# Scale: quorrin-flip end to end on generated exchange files of 1,000,000 and 10,000,000 entities
# (bench/gen_big.py, UTF-8). Reports wall time per entity and peak memory against the file size, and
# checks the two targets: time per entity at 10M within 25 % of the 1M figure, and peak memory within
# 4 times the file size. Each size runs RUNS times (default 3); the median time and the largest peak
# memory count. Needs about 2.5 GB of memory for the generator and 4 GB of disk in the temporary folder.
#   usage: bash bench/scale.sh            (SIZES="1000000 10000000" RUNS=3)
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=${SIZES:-"1000000 10000000"}
runs=${RUNS:-3}
build=build/scale

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORRIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 2 --target quorrin-flip >/dev/null
flip=$build/cli/quorrin-flip

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-10s %9s %9s %12s %10s %9s %10s\n' entities file_MB wall_s ns/entity peak_MB mem/file written
declare -A per_entity mem_ratio
for n in $sizes; do
  in=$work/in_$n.txt
  python3 bench/gen_big.py "$n" "$in"
  bytes=$(stat -c %s "$in")
  : >"$work/t"; : >"$work/m"
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/rss" "$flip" --type lr --verbose "$in" -o "$work/out.txt" 2>"$work/err"
    end=$(date +%s%N)
    echo $((end - start)) >>"$work/t"
    tail -n 1 "$work/rss" >>"$work/m"
  done
  written=$(grep -o '[0-9]* entities written' "$work/err" | cut -d' ' -f1)
  t=$(median <"$work/t")
  m=$(sort -n "$work/m" | tail -n 1)
  per_entity[$n]=$(awk -v t="$t" -v n="$n" 'BEGIN { printf "%.1f", t / n }')
  mem_ratio[$n]=$(awk -v m="$m" -v b="$bytes" 'BEGIN { printf "%.2f", m * 1024 / b }')
  awk -v n="$n" -v b="$bytes" -v t="$t" -v m="$m" -v w="$written" -v pe="${per_entity[$n]}" -v mr="${mem_ratio[$n]}" \
    'BEGIN { printf "%-10d %9.1f %9.2f %12s %10.1f %9s %10s\n", n, b / 1e6, t / 1e9, pe, m / 1024, mr, w }'
  rm -f "$in" "$work/out.txt"
done

status=0
set -- $sizes
first=$1
for n in $sizes; do
  awk -v r="${mem_ratio[$n]}" 'BEGIN { exit !(r <= 4.0) }' || { echo "FAIL: $n entities: peak memory ${mem_ratio[$n]}x the file size (target 4x)"; status=1; }
  if [ "$n" != "$first" ]; then
    ratio=$(awk -v a="${per_entity[$n]}" -v b="${per_entity[$first]}" 'BEGIN { printf "%.2f", a / b }')
    if awk -v r="$ratio" 'BEGIN { exit !(r <= 1.25) }'; then
      echo "time per entity at $n is ${ratio}x the figure at $first (target at most 1.25x)"
    else
      echo "FAIL: time per entity at $n is ${ratio}x the figure at $first (target at most 1.25x)"
      status=1
    fi
  fi
done
[ "$status" = 0 ] && echo "scale targets met"
exit "$status"
