#!/usr/bin/env bash
# Builds and runs the station on this machine with the demo shop.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/paquets.sh
bash scripts/npm.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

if [ -x build/quillmark-poste ]; then
  exec build/quillmark-poste "$@"
fi
# Until the window exists: the station's command-line tool on the user's data folder.
exec build/poste-commande base_etat
