#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
# Idempotent and quiet when everything is already present.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config make
  python3 python3-dev python3-pytest python3-msgpack
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost1.81-dev libicu-dev libssl-dev librust-blake3-dev
  libzstd-dev zlib1g-dev libspng-dev libgmp-dev
  libre2-dev libsimdjson-dev libtomlplusplus-dev libyaml-cpp-dev
  libfmt-dev libhowardhinnant-date-dev libfftw3-dev
  libsqlite3-dev libcurl4-openssl-dev libnghttp2-dev
  clang-16 libclang-rt-16-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
