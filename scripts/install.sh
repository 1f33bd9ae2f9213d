#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, run and test.
# Idempotent and non-interactive; runs apt-get update only when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
  fonts-noto-cjk fonts-ocr-b fonts-wqy-zenhei fonts-arphic-uming libfreetype-dev
  libsqlcipher-dev sqlcipher sqlite3
  libjpeg-dev libtiff-dev
  libsane-dev libsane1 sane-utils
  unicode-data python3 iso-codes
  libx11-dev libxtst-dev libxi-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool x11-apps imagemagick poppler-utils
  wamerican witalian libhunspell-dev hunspell-pl hunspell-hu
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install.sh: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
