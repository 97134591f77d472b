#!/usr/bin/env bash
# Installs, from Debian's packages, what building and testing Quorrin needs; skips what is there.
# The Windows programs are 32-bit (x86), as the host is: they are tested under 32-bit Wine, which
# this script also makes work on a machine whose kernel cannot start 32-bit programs itself.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-dev python3 python3-mpmath python3-venv python3-mypy time
  libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 wine32:i386 xvfb xdotool x11-utils imagemagick fonts-ipafont-gothic locales
)
# --build: only what the native release build needs (the demo uses this).
build_only=false
if [ "${1:-}" = "--build" ]; then
  build_only=true
  packages=(cmake ninja-build g++ libgtest-dev libgmock-dev)
fi

sudo_cmd=""
if [ "$(id -u)" != 0 ]; then sudo_cmd="sudo"; fi
# Another apt may be running on a shared machine: wait for its lock rather than fail.
apt_get() { DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 "$@"; }

if ! $build_only && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo_cmd dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if $build_only; then exit 0; fi

# Wine takes its ANSI code page from the locale: ja_JP.UTF-8 gives code page 932.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf8$'; then
  $sudo_cmd sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo_cmd tee -a /etc/locale.gen >/dev/null
  $sudo_cmd locale-gen >/dev/null
fi

# Some virtual machines run a kernel that cannot start 32-bit programs at all ("Exec format
# error"): there 32-bit Wine runs through qemu-user, registered for 32-bit x86 programs
# (binfmt_misc, lost on reboot: run this script again).
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo "this kernel does not start 32-bit programs: running them through qemu-user"
  # qemu-user 7.2 (bookworm) ignores MAP_FIXED_NOREPLACE, and Wine then cannot place its shared
  # user data ("failed to map the shared user data"); 8.1 and later have it.
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [ "$codename" = bookworm ]; then
    if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
      printf 'Types: deb\nURIs: http://deb.debian.org/debian\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
        $sudo_cmd tee /etc/apt/sources.list.d/bookworm-backports.sources >/dev/null
      apt_get update -qq
    fi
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
  if ! QEMU_CPU=max /usr/lib/wine/wine --version >/dev/null 2>&1; then
    echo "32-bit Wine does not start here, not even through qemu-user" >&2
    exit 1
  fi
fi
