#!/usr/bin/env bash
# Writes Resources/ThirdPartyNotices.txt, the text of the settings page's
# "3RD PARTY" tab, from the Debian copyright files of every library that the
# standalone program and the VST3 plug-in link, and from the typeface's
# licence. Run it again when a library is added: list the binaries' libraries
# with ldd and add a row below for each new package.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/Resources/ThirdPartyNotices.txt"

# Heading | Debian package | what the program uses it for
rows=(
  "JUCE 7.0.5|juce-modules-source|the application and plug-in framework (GPL-3, with parts under ISC)"
  "VST3 SDK|juce-modules-source|the VST3 plug-in interface, inside JUCE's sources (GPL-3)"
  "zlib|zlib1g|compressed data, through JUCE"
  "libpng|libpng16-16|PNG images, through JUCE"
  "libjpeg (libjpeg-turbo)|libjpeg62-turbo|JPEG images, through JUCE"
  "FLAC|libflac12|the FLAC audio format, through JUCE"
  "Ogg|libogg0|the Ogg container, through JUCE"
  "Vorbis (libvorbis, libvorbisenc, libvorbisfile)|libvorbis0a|the Ogg Vorbis audio format, through JUCE"
  "FreeType|libfreetype6|font rendering, through JUCE"
  "Brotli|libbrotli1|compressed font data, through FreeType"
  "ALSA library (libasound)|libasound2|audio and MIDI devices"
  "libX11|libx11-6|the desktop windows and the computer keyboard"
  "libxcb|libxcb1|the X protocol, through libX11"
  "libXau|libxau6|X authorisation, through libX11"
  "libXdmcp|libxdmcp6|the X display manager protocol, through libX11"
  "libbsd|libbsd0|BSD utility functions, through libXdmcp"
  "libmd|libmd0|message digests, through libbsd"
  "GNU C Library (glibc)|libc6|the C library"
  "GCC runtime libraries (libstdc++, libgcc)|libstdc++6|the C++ standard library and compiler support"
)

version () { dpkg-query -W -f '${Version}' "$1" 2>/dev/null || echo "unknown"; }

{
  echo "KELVO VORREL: THIRD-PARTY NOTICES"
  echo
  echo "Kelvo Vorrel is built with the libraries below and shows its texts in the"
  echo "Inter typeface. Each section names the library, the Debian package the"
  echo "program was built against and what the program uses it for, followed by"
  echo "that package's copyright file with its copyright holders and licence terms."
  echo "Licences that a copyright file names without quoting them (GPL, LGPL) are"
  echo "found in /usr/share/common-licenses on Debian systems and at"
  echo "https://www.gnu.org/licenses/."
  echo
  n=1
  for row in "${rows[@]}"; do
    IFS='|' read -r heading package use <<<"$row"
    echo "  $n. $heading"
    n=$((n + 1))
  done
  echo "  $n. Inter typeface (SIL Open Font License 1.1)"
  n=1
  for row in "${rows[@]}"; do
    IFS='|' read -r heading package use <<<"$row"
    echo
    echo "================================================================================"
    echo "$n. $heading"
    echo "Debian package $package $(version "$package"): $use."
    echo "================================================================================"
    echo
    if [ "$heading" = "VST3 SDK" ]; then
      # The SDK's stanzas of JUCE's copyright file; the licence texts follow
      # in JUCE's section.
      awk '/^Files: .*VST3_SDK/{p=1} p&&/^$/{p=0; print ""} p' "/usr/share/doc/$package/copyright"
      echo "The texts of the licences named here are in the JUCE section above."
    else
      cat "/usr/share/doc/$package/copyright"
    fi
    n=$((n + 1))
  done
  echo
  echo "================================================================================"
  echo "$n. Inter typeface (SIL Open Font License 1.1)"
  echo "The typeface of every text of the program, embedded in both deliverables."
  echo "================================================================================"
  echo
  cat "$root/Resources/Inter-OFL.txt"
} > "$out"
echo "wrote $out ($(wc -c < "$out") bytes)"
