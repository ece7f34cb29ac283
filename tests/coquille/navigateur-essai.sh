#!/usr/bin/env bash
# The system browser of the end-to-end tests, installed as the desktop's handler of http(s) links.
# It does what a cashier's browser does for a Google sign-in: opens the authorisation address,
# lands on the return page with the code, and hands the code to the station through its quillmark:
# link (a second launch, which the running station takes over). Each address opened is appended to
# $HOME/navigateur-essai.log.
set -euo pipefail
adresse=$1
echo "$adresse" >> "$HOME/navigateur-essai.log"
retour=$(curl -s -o /dev/null --max-time 10 -w '%{redirect_url}' "$adresse")
code=$(sed -n 's/.*[?&]code=\([^&#]*\).*/\1/p' <<<"$retour")
[ -n "$code" ] || { echo "pas de code dans le retour : $retour" >> "$HOME/navigateur-essai.log"; exit 1; }
exec "$QUILLMARK_POSTE" "quillmark://auth/callback?code=$code"
