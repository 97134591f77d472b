#!/usr/bin/env bash
# The Python package as a user gets it: installs the wheel the build wrote into a new virtual
# environment of Debian's Python (offline, pip install --no-index), then runs the package's tests and
# the example transforms' golden runs with that environment's Python, from outside the source tree so
# that the installed package and the library inside it are the ones imported; then mypy over the
# package's sources, its tests and the examples.
#   scripts/test-python.sh [BUILD_DIR]   (build/release by default, built already)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${1:-build/release}" && pwd)

shopt -s nullglob
wheels=("$build"/python/dist/quorrin-*-py3-none-manylinux_*_x86_64.whl)
if ((${#wheels[@]} != 1)); then
  echo "expected one Linux wheel in $build/python/dist, found ${#wheels[@]}" >&2
  exit 1
fi
venv="$build/python/venv"
rm -rf "$venv"
/usr/bin/python3 -m venv "$venv"
"$venv/bin/python" -m pip install --no-index --quiet "${wheels[0]}"
echo "installed $(basename "${wheels[0]}") into $venv"

cd "$build"
unset QUORRIN_LIBRARY
"$venv/bin/python" -c 'import quorrin, sys; assert quorrin.__file__.startswith(sys.prefix), quorrin.__file__; print("quorrin", quorrin.library_version(), "from", quorrin.__file__)'
"$venv/bin/python" -m unittest discover -s "$root/python/tests" 2>&1
"$venv/bin/python" "$root/examples/transforms/run_examples.py" --flip "$build/cli/quorrin-flip"
# Debian's mypy (python3-mypy) over the package, its tests and the examples, and over calls its types must refuse.
/usr/bin/python3 "$root/python/tests/typecheck/run.py" /usr/bin/python3
echo "python package, examples and types passed"
