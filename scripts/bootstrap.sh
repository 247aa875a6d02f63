#!/usr/bin/env bash
# Installs every Debian 12 package that the build and the tests need. Idempotent and quiet when
# everything is present; uses sudo when not run as root.
set -euo pipefail

PACKAGES=(
    # build
    build-essential cmake ninja-build ccache lld pkg-config clang libclang-rt-14-dev clang-format git
    # Qt 6
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-qpa-plugins
    # FFmpeg 5.1
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
    libavdevice-dev libavfilter-dev ffmpeg
    # spelling, archives, XML, fonts
    libhunspell-dev hunspell-en-us libzip-dev libtiff-dev libxml2-dev libxslt1-dev libfontconfig-dev
    fonts-liberation fonts-dejavu-core fonts-dejavu-extra unicode-data
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth pulseaudio lua5.4
    libxml2-utils poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
