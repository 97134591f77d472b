#!/usr/bin/env bash
# The C interface's DLLs under Wine: the C program that calls every function of quorrin.h
# (tests/capi/capi_test.c, built beside quorrin.dll by each Windows preset) runs against the 32-bit
# DLL (through the existing 32-bit Wine set-up, qemu-user where the kernel cannot start 32-bit
# programs) and the 64-bit one (wine64), on the golden files. Also checks that each DLL needs only
# the system's DLLs. Ends with "N passed, M failed".
#   usage: tests/wine/capi.sh BUILD_DIR...   (e.g. build/windows build/windows64, built already)
set -uo pipefail

SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK="$SRC/build/wine-capi"
# shellcheck source=tests/wine/poll.sh
source "$SRC/tests/wine/poll.sh"

passed=0
failed=0
ok() { passed=$((passed + 1)); echo "  ok    $*"; }
bad() { failed=$((failed + 1)); echo "  FAIL  $*"; }

cleanup() { if [ -d "${WINEPREFIX:-/nonexistent}" ]; then timeout 30 wineserver -k 2>/dev/null || true; fi; }
trap cleanup EXIT

rm -rf "$WORK"
mkdir -p "$WORK"
new_wine_prefix 300 120

for dir in "$@"; do
  build=$(cd "$dir" && pwd)
  dll="$build/capi/quorrin.dll"
  exe="$build/tests/capi/quorrin_capi_test.exe"
  if [ ! -f "$dll" ] || [ ! -f "$exe" ]; then
    bad "$dir: quorrin.dll or quorrin_capi_test.exe missing (build the preset first)"
    continue
  fi
  case "$(od -An -tx1 -j "$(( $(od -An -tu4 -j 60 -N4 "$dll") + 4 ))" -N2 "$dll" | tr -d ' ')" in
    4c01) arch=x86; loader=wine ;;
    6486) arch=x64; loader=$(command -v wine64 || echo /usr/lib/wine/wine64) ;;
    *) bad "$dll: not an x86 or x64 DLL"; continue ;;
  esac
  others=$(objdump -p "$dll" | sed -n 's/^\s*DLL Name: //p' | grep -viE '^(kernel32|msvcrt|user32|advapi32|ntdll|shell32|ws2_32)\.dll$' || true)
  if [ -z "$others" ]; then ok "$arch quorrin.dll needs only system DLLs"; else bad "$arch quorrin.dll needs $others"; fi
  run="$WORK/$arch"
  mkdir -p "$run/work"
  cp "$dll" "$exe" "$run/"
  if output=$(cd "$run" && timeout 600 "$loader" ./quorrin_capi_test.exe "$(winepath -w "$SRC/tests/golden")" \
      "$(winepath -w "$run/work")" 2>&1); then
    ok "$arch: $(printf '%s\n' "$output" | tail -n 1)"
  else
    bad "$arch: the C program failed"
    printf '%s\n' "$output" | tail -n 30
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
