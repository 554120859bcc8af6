#!/usr/bin/env bash
# Installs the Debian packages the build, the asset pipeline and the tests need.
# As root it runs apt-get; otherwise it prints the exact apt-get line and fails.
set -euo pipefail

packages=(
  build-essential cmake pkg-config python3
  libsdl2-dev libsdl2-mixer-dev libspng-dev libjpeg62-turbo-dev libjpeg-turbo-progs
  libfreetype-dev libgles-dev libegl-dev libgl1-mesa-dri libpugixml-dev nlohmann-json3-dev
  libcli11-dev libgtest-dev libbenchmark-dev
  librsvg2-bin lame espeak-ng fonts-dejavu-core
  clang libclang-rt-14-dev desktop-file-utils appstream clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:" >&2
  echo "  sudo apt-get update && sudo $line" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
$line
