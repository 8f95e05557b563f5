#!/usr/bin/env bash
# Installs the Debian packages the instrument needs to build, test and run.
# Does nothing (and needs no network) when everything is already there.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config ccache patch
    juce-modules-source
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev
    clang libclang-rt-14-dev
    xvfb xauth x11-utils x11-xkb-utils openbox wmctrl imagemagick xdotool
    python3
    fonts-inter
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
