#!/usr/bin/env bash
# Installs, from Debian's packages, what tests/host/run.sh needs beyond scripts/install-deps.sh:
# 32-bit Wine beside the project's wine64 (the host, Jw_win.exe, is a 32-bit program) and xclip
# (the suite pastes Japanese answers; typed through xdotool they come out garbled).
#
#   tests/host/install-deps.sh          the packages
#   tests/host/install-deps.sh --qemu   also, on a machine whose kernel cannot run 32-bit programs
#                                       at all ("Exec format error", as in some virtual machines),
#                                       qemu-user from bookworm-backports registered for 32-bit x86
#                                       programs, so that 32-bit Wine runs through it
set -euo pipefail
cd "$(dirname "$0")/../.."

sudo_cmd=""
if [ "$(id -u)" != 0 ]; then sudo_cmd="sudo"; fi
# Another apt may be running on a shared machine: wait for its lock rather than fail.
apt_get() { DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 "$@"; }

bash scripts/install-deps.sh

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo_cmd dpkg --add-architecture i386
fi
missing=()
for p in wine32:i386 xclip; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ "${1:-}" = "--qemu" ]; then
  # qemu-user 7.2 (bookworm) ignores MAP_FIXED_NOREPLACE, and Wine then cannot place its shared
  # user data ("failed to map the shared user data"); 8.1 and later have it.
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [ "$codename" = bookworm ] && ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    printf 'Types: deb\nURIs: http://deb.debian.org/debian\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
      $sudo_cmd tee /etc/apt/sources.list.d/bookworm-backports.sources >/dev/null
    apt_get update -qq
  fi
  if [ "$codename" = bookworm ]; then
    apt_get install -y -qq -t bookworm-backports qemu-user-static >/dev/null
  else
    apt_get install -y -qq qemu-user-static >/dev/null
  fi
  # Debian registers no i386 handler on amd64. qemu takes "-binfmt-P" at the end of its own name
  # as the sign that the kernel passes the program's original argv[0] (flag P).
  [ -e /proc/sys/fs/binfmt_misc/register ] || $sudo_cmd mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  $sudo_cmd mkdir -p /usr/local/lib/qemu-binfmt
  $sudo_cmd ln -sf "$(command -v qemu-i386)" /usr/local/lib/qemu-binfmt/i386-binfmt-P
  if [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
    echo ':qemu-i386:M::\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/local/lib/qemu-binfmt/i386-binfmt-P:OP' |
      $sudo_cmd tee /proc/sys/fs/binfmt_misc/register >/dev/null
  fi
fi

if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo "32-bit Wine does not start here; if the kernel cannot run 32-bit programs, run: $0 --qemu" >&2
  exit 1
fi
echo "32-bit Wine: $(/usr/lib/wine/wine --version)"
