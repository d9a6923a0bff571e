#!/usr/bin/env bash
# Installs every Debian package that building, playing and testing the game need.
# Quick when everything is present: apt is only touched when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev libbox2d-dev
  libsdl2-dev libsdl2-mixer-dev libasound2-dev libepoxy-dev libglm-dev libstb-dev fonts-dejavu-core
  libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libssl-dev libcpp-httplib-dev libboost-dev
  libicu-dev
  libavcodec-dev libavformat-dev libswscale-dev zlib1g-dev ffmpeg
  libgl1-mesa-dri mesa-utils sox
  chromium
  clang-format clang-tidy
  clang libclang-rt-14-dev
)
# The game server's scale-out store, its load balancer and its load generator (python3 seeds its
# players); the tests start their own PostgreSQL and nginx as plain processes, so neither system
# service is used.
packages+=(postgresql libpqxx-dev nginx wrk python3)
# The memory figures run the game in a real window on a virtual display.
packages+=(xvfb)
# The lockstep test plays an input log on an emulated processor without FMA or AVX.
packages+=(qemu-user)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
