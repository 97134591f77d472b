#!/usr/bin/env bash
# Installs, from Debian's packages, what tests/host/run.sh needs beyond scripts/install-deps.sh
# (which brings 32-bit Wine, through qemu-user where the kernel cannot start 32-bit programs): xclip
# (the suite pastes Japanese answers; typed through xdotool they come out garbled).
#   tests/host/install-deps.sh   (--qemu, which older notes pass, is accepted: qemu-user is now set
#                                 up by scripts/install-deps.sh whenever it is needed)
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/install-deps.sh

if ! dpkg-query -W -f='${Status}' xclip 2>/dev/null | grep -q "install ok installed"; then
  sudo_cmd=""
  if [ "$(id -u)" != 0 ]; then sudo_cmd="sudo"; fi
  echo "installing: xclip"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends xclip >/dev/null
fi
echo "32-bit Wine: $(QEMU_CPU=max /usr/lib/wine/wine --version)"
