#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the suite needs.
# Does nothing when all of them are present; uses sudo when not run as root.
#   install-deps.sh              what build, run and test need
#   install-deps.sh fuzz         and the fuzzing toolchain (clang with libFuzzer)
#   install-deps.sh screenshots  and what makes the README's screenshots
#   install-deps.sh package      and what checks the Debian package (lintian)
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-pdf-dev libgl-dev
  libdxflib-dev qt6-image-formats-plugins zlib1g-dev
  coinor-libcbc-dev
  qt6-base-private-dev
  libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wine fonts-wqy-microhei fonts-dejavu-core
  xvfb xauth desktop-file-utils appstream
  clang-format
  python3 python3-ezdxf
)
for group in "$@"; do
  case "$group" in
    fuzz) PACKAGES+=(clang libclang-rt-14-dev) ;;
    screenshots) PACKAGES+=(imagemagick x11-utils xdotool) ;;
    package) PACKAGES+=(lintian) ;;
    *) echo "Unknown package group '$group' (fuzz, screenshots, package)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
