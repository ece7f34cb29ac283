#!/usr/bin/env bash
# Installs every Debian package the station, its interface, its tests and its benchmarks need.
# Idempotent: asks apt only for what is missing. Runs as root, or through sudo otherwise.
set -euo pipefail

PAQUETS=(
  # build
  build-essential cmake pkg-config g++ clang-format
  # station libraries
  libsqlite3-dev sqlite3 nlohmann-json3-dev libspdlog-dev libfmt-dev libssl-dev
  libcups2-dev libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev
  libbrotli-dev brotli libasio-dev desktop-file-utils
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # sanitizers and fuzzing (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer)
  clang-16 libclang-rt-16-dev
  cups-daemon cups-client cups-bsd
  xvfb xauth xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils x11-utils openbox
  dbus dbus-x11 webkit2gtk-driver gnome-keyring
  chromium
  # the interface and the stand-in service
  nodejs
  curl ca-certificates
)

manquants=()
for p in "${PAQUETS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
done
# npm ships inside nodejs on NodeSource builds and apart on Debian's own.
if ! command -v npm >/dev/null 2>&1; then manquants+=(npm); fi

if [ ${#manquants[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${manquants[@]}"
