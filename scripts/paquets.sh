#!/usr/bin/env bash
# Installs the Debian packages that building and running the station need; with --tests, also
# those of its tests and benchmarks. Then makes sure the Node.js on the PATH fits
# (scripts/node.sh). Idempotent: asks apt only for what is missing. Runs as root, or through sudo
# otherwise.
#
#   scripts/paquets.sh [--tests]
set -euo pipefail
cd "$(dirname "$0")/.."

POUR_LANCER=(
  # build
  build-essential cmake pkg-config g++
  # station libraries
  libsqlite3-dev sqlite3 nlohmann-json3-dev libspdlog-dev libfmt-dev libssl-dev
  libcups2-dev libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev
  libbrotli-dev brotli libasio-dev libutf8proc-dev desktop-file-utils libsoup-3.0-dev
  # the till's session bus (scripts/lancer.sh)
  dbus
  # the interface's build and the stand-in service, and the database the stand-in runs on
  nodejs
  curl ca-certificates
  postgresql-15
)

POUR_TESTER=(
  # tests and benchmarks
  clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  # sanitizers and fuzzing (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer)
  clang-16 libclang-rt-16-dev
  cups-daemon cups-client cups-bsd
  xvfb xauth xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils x11-utils openbox
  dbus dbus-x11 webkit2gtk-driver gnome-keyring
  chromium
  # signing update packages in the updater's tests
  minisign
  # the tests' own clock (a month's first day at 23:30 UTC): libfaketime
  faketime
  # the hosted service's database tests: pgTAP, pg_prove
  postgresql-15-pgtap libtap-parser-sourcehandler-pgtap-perl
)

paquets=("${POUR_LANCER[@]}")
case "${1:-}" in
  --tests) paquets+=("${POUR_TESTER[@]}") ;;
  "") ;;
  *) echo "usage : $0 [--tests]" >&2; exit 2 ;;
esac

manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
done
# npm ships inside nodejs on NodeSource builds and apart on Debian's own.
if ! command -v npm >/dev/null 2>&1; then manquants+=(npm); fi

if [ ${#manquants[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi

bash scripts/node.sh
