#!/usr/bin/env bash
# Installs the Debian packages Corvane builds, runs and tests with. Quiet, idempotent: when every
# package is already present it does nothing at all (no apt-get update either).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev qt6-image-formats-plugins libqt6svg6
  libudev-dev libexiv2-dev zlib1g-dev libzip-dev libexpat1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  gpsbabel libimage-exiftool-perl exiv2 libxml2-utils gpscorrelate imagemagick
  python3 unzip clang-format locales time
)

# The package: icon bitmaps drawn at build time, dependencies worked out from the binaries, and
# the checks of the package, its desktop entry, software centre data and file type.
packages+=(
  librsvg2-bin dpkg-dev file
  lintian desktop-file-utils appstream shared-mime-info libglib2.0-bin
)

# Fuzzing: clang with its libFuzzer and sanitizer runtimes (the fuzz stage of scripts/test.sh).
packages+=(clang libclang-rt-14-dev)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The tests also run under a locale whose decimal separator is a comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "Generating the de_DE.UTF-8 locale"
  "${sudo_cmd[@]}" sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
