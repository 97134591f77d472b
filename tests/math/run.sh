#!/usr/bin/env bash
# The correctly rounded functions against mpmath on a million random arguments each (and 100,000 for
# the exact path alone), with the release build's tests/math/math_sample. Then, with COMPARE_LIBC=N,
# counts over N random arguments per function where the C library gives another Double than ours,
# and checks with mpmath that ours is the nearest each time.
#
#   bash tests/math/run.sh [BUILD_DIR]        (default build/release; COUNT, SEED, COMPARE_LIBC)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
sample="$build/tests/math/math_sample"
[ -x "$sample" ] || { echo "missing $sample: build the release preset first" >&2; exit 1; }
count=${COUNT:-1000000}
seed=${SEED:-$(date +%Y%m%d)}
echo "seed $seed"
status=0
for f in sin cos atan2 hypot; do
  /usr/bin/python3 tests/math/check.py "$sample" "$f" "$count" "$seed" || status=1
done
for f in sin-slow cos-slow atan2-slow; do
  /usr/bin/python3 tests/math/check.py "$sample" "$f" $((count / 10)) "$seed" || status=1
done
if [ -n "${COMPARE_LIBC:-}" ]; then
  for f in sin cos atan2 hypot; do
    /usr/bin/python3 tests/math/check.py "$sample" "$f" "$COMPARE_LIBC" "$seed" differ || status=1
  done
fi
exit $status
