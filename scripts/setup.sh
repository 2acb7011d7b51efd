#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: when everything is already installed it returns at once.
set -euo pipefail

packages=(
  g++ clang cmake make ninja-build pkg-config git
  libgtest-dev libgmock-dev googletest
  libsodium-dev libcurl4-openssl-dev
  unixodbc unixodbc-dev libsqliteodbc odbc-postgresql
  postgresql sqlite3
  libdbd-xbase-perl python3 python3-dbfread
  qt6-base-dev libqt6svg6 fonts-liberation xvfb xauth poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
