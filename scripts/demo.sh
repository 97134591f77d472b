#!/usr/bin/env bash
# Runs the main job on the bundled example: quorrin-flip flips the base point of every text of a copy
# of examples/JWC_TEMP.TXT and the texts are shown before and after. The example itself is not changed.
#   usage: bash scripts/demo.sh [lr|ud|both]    (default lr: left-right)
set -euo pipefail
cd "$(dirname "$0")/.."

type=${1:-lr}
flip=build/release/cli/quorrin-flip

# Build quorrin-flip alone (a no-op when it is up to date).
if ! command -v cmake >/dev/null || ! command -v ninja >/dev/null || [ ! -f build/release/build.ninja ]; then
  bash scripts/install-deps.sh --build
  cmake --preset release >/dev/null
fi
cmake --build --preset release --target quorrin-flip -j 2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/JWC_TEMP.TXT "$work/JWC_TEMP.TXT"

# Every text line with the base point in force for it (dimension texts are not flipped, so not shown).
show_texts() {
  sed '1s/^\xEF\xBB\xBF//; s/\r$//' "$1" | awk '
    BEGIN { split("lower-left lower-centre lower-right middle-left centre middle-right upper-left upper-centre upper-right", name, " ") }
    /^msg$/ { skip = 2; next }
    skip > 0 { skip--; next }
    /^cc[0-9]/ { code = substr($0, 3, 1) + 0; next }
    /^(ch|cv|cs|cr|co|cp|ct|ck|cz|c2) / {
      q = index($0, "\""); split(substr($0, 1, q - 1), f, " ")
      printf "  base point %d %-13s at %-12s direction %-8s %s\n", code, name[code + 1], "(" f[2] ", " f[3] ")", "(" f[4] ", " f[5] ")", substr($0, q + 1)
    }'
}

echo "examples/JWC_TEMP.TXT, texts before:"
show_texts "$work/JWC_TEMP.TXT"
echo
echo "\$ quorrin-flip --type $type --verbose JWC_TEMP.TXT"
"$flip" --type "$type" --verbose "$work/JWC_TEMP.TXT" 2>&1
echo
echo "texts after (the characters stay where they were; only the base point moved):"
show_texts "$work/JWC_TEMP.TXT"
echo
echo "the whole file written back for Jw_cad:"
sed '1s/^\xEF\xBB\xBF//; s/\r$//; s/^/  /' "$work/JWC_TEMP.TXT"
