#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, only those that are missing.
# Quick when everything is present: one dpkg query, no network.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    librttr-dev libimgui-dev rapidjson-dev libglm-dev
    libconcurrentqueue-dev libreaderwriterqueue-dev libstb-dev
    libsdl2-dev libvulkan-dev mesa-vulkan-drivers vulkan-validationlayers glslang-dev glslang-tools spirv-tools
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
