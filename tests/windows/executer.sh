#!/usr/bin/env bash
# The Windows build under Wine: the unit tests (the WebView2 shell's with doubles among them), the
# command suite of poste-commande.exe, the till without a runtime, its installer, its signed
# updates and the printing test. Called by scripts/windows.sh --tests.
set -uo pipefail
sortie=$1
racine=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX=$sortie/wine
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
export WINEARCH=win64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
echecs=0

# Tests that run poste-commande as a child with XDG folders are the command suite's part here.
# Windows renames no file that another program holds open (SQLite shares none for deletion): a
# damaged base whose journal is still held is not set aside there, the station runs without a base
# (OuvrirBase.RenommageImpossible…), so the test of setting aside a held journal is Linux's alone.
filtre='-PosteCommande.*:CaissiersEnLigneDeCommande.*:FilePosteCommande.*:ExportDesJournaux.CommandeParPosteCommande:SauvegardePosteCommande.*'
filtre+=':OuvrirBase.JournalDUneBaseAbimeeMisDeCoteSousLeMemeNumero'
# The shell's windows need a display: they run below, on a desktop of two monitors.
filtre+=':CoquilleWebView2.*'
# The count is the last summary: a test that runs the test program again prints the children's first.
for test in "$sortie"/tests/*_test.exe; do
  nom=$(basename "$test" .exe)
  if wine "$test" --gtest_filter="$filtre" --gtest_brief=1 > "$sortie/tests/$nom.log" 2>&1; then
    echo "ok     $nom ($(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$sortie/tests/$nom.log" | tail -1))"
  else
    echo "ÉCHEC  $nom"; tail -40 "$sortie/tests/$nom.log"; echecs=$((echecs + 1))
  fi
done

# Wine's windows on tests/coquille/sous-x.sh's two monitors; none of these tests may be skipped.
# Wine's desktop keeps the display its server started with: a server of its own, ended with the
# desktop.
journal_fenetres=$sortie/tests/webview2_fenetres.log
wineserver -k 2>/dev/null; wineserver -w
if (unset DISPLAY; bash "$racine/tests/coquille/sous-x.sh" --deux-ecrans -- sh -c \
      'wine "$1" --gtest_filter="CoquilleWebView2.*"; s=$?; wineserver -k; exit $s' _ "$sortie/tests/webview2_test.exe") \
      >"$journal_fenetres" 2>&1 &&
   ! grep -q '^\[  SKIPPED' "$journal_fenetres"; then
  echo "ok     webview2_test, fenêtres sur deux moniteurs ($(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$journal_fenetres" | tail -1))"
else
  echo "ÉCHEC  webview2_test, fenêtres sur deux moniteurs"; tail -40 "$journal_fenetres"; echecs=$((echecs + 1))
fi

bash "$racine/tests/windows/commandes.sh" "$sortie" || echecs=$((echecs + 1))
bash "$racine/tests/windows/coquille.sh" "$sortie" || echecs=$((echecs + 1))
bash "$racine/tests/windows/installateur.sh" "$sortie" || echecs=$((echecs + 1))
bash "$racine/tests/windows/maj.sh" "$sortie" || echecs=$((echecs + 1))

# The Linux poste-commande the printed bytes are compared with: the one named, the Linux build's,
# or, on a clone where neither is there, the core alone built in a folder of its own.
linux_commande() {
  if [ -n "${POSTE_COMMANDE_LINUX:-}" ]; then echo "$POSTE_COMMANDE_LINUX"; return; fi
  if [ -x "$racine/build/poste-commande" ]; then echo "$racine/build/poste-commande"; return; fi
  local dossier=$sortie/linux
  if [ ! -x "$dossier/poste-commande" ]; then
    echo "construction Linux de poste-commande dans $dossier (sans coquille)" >&2
    cmake -S "$racine" -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DPOSTE_COQUILLE=aucune >"$dossier.log" 2>&1 &&
      nice cmake --build "$dossier" --target poste-commande >>"$dossier.log" 2>&1 ||
      { tail -20 "$dossier.log" >&2; echo "(les paquets de la construction Linux : bash scripts/paquets.sh)" >&2; }
  fi
  echo "$dossier/poste-commande"
}
if [ "$(id -u)" != 0 ]; then
  echo "ÉCHEC impression : le CUPS privé des essais demande root"; echecs=$((echecs + 1))
else
  linux=$(linux_commande)
  if [ ! -x "$linux" ]; then
    echo "ÉCHEC impression : $linux manque (la construction Linux, ou POSTE_COMMANDE_LINUX)"; echecs=$((echecs + 1))
  else
    bash "$racine/tests/windows/impression.sh" "$sortie" "$linux" || echecs=$((echecs + 1))
  fi
fi
wineserver -k 2>/dev/null || true

[ "$echecs" = 0 ] || { echo "windows.sh --tests : $echecs partie(s) en échec"; exit 1; }
echo "windows.sh --tests : tout est bon"
