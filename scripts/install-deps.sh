#!/usr/bin/env bash
# Installs the Debian packages the instrument needs to build, test and run.
# Does nothing (and needs no network) when everything is already there.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config ccache patch
    juce-modules-source
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev libjack-jackd2-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev
    clang libclang-rt-14-dev
    xvfb xauth x11-utils x11-xkb-utils openbox wmctrl imagemagick xdotool
    python3
    fonts-inter
)
# Installed without their recommendations: the JACK server for the tests of
# the standalone program on JACK, which would otherwise bring a desktop
# toolkit and its own control program along.
lean_packages=(jackd2)
not_installed () {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}
mapfile -t missing < <(not_installed "${packages[@]}")
mapfile -t missing_lean < <(not_installed "${lean_packages[@]}")
if [ ${#missing[@]} -gt 0 ] || [ ${#missing_lean[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    # jackd2 asks whether the server may use realtime priority; answered here,
    # so that the install never waits for a reply (the tests need no such rights).
    echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo_cmd debconf-set-selections
    if [ ${#missing[@]} -gt 0 ]; then
        DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
    fi
    if [ ${#missing_lean[@]} -gt 0 ]; then
        DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing_lean[@]}"
    fi
fi
