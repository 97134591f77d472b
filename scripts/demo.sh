#!/usr/bin/env bash
# Runs the main job on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "quorrin-flip has not landed yet" >&2
exit 1
