#!/usr/bin/env bash
# poste-commande.exe under Wine, as a support technician or a script would use it: every answer
# checked byte for byte where it is fixed, the files it leaves checked where they matter.
#
#   bash tests/windows/commandes.sh BUILD_WINDOWS    (WINEPREFIX and WINEDEBUG set by the caller)
set -uo pipefail
exe=$1/poste-commande.exe
utilisateur=$(id -un)
roaming=$WINEPREFIX/drive_c/users/$utilisateur/AppData/Roaming
donnees=$roaming/quillmark.poste
echecs=0

# Runs poste-commande.exe; sets code, sortie and erreur (standard error).
pc() {
  local f; f=$(mktemp)
  sortie=$(wine "$exe" "$@" 2>"$f")
  code=$?
  erreur=$(cat "$f")
  rm -f "$f"
}
pc_entree() {  # the same, ARGUMENTS from standard input
  local entree=$1; shift
  local f; f=$(mktemp)
  sortie=$(printf '%s' "$entree" | wine "$exe" "$@" - 2>"$f")
  code=$?
  erreur=$(cat "$f")
  rm -f "$f"
}
egal() {  # NOM ATTENDU OBTENU
  if [ "$2" != "$3" ]; then
    echo "ÉCHEC $1"; echo "  attendu : $2"; echo "  obtenu  : $3"; [ -z "${erreur:-}" ] || echo "  erreur  : $erreur"
    echecs=$((echecs + 1))
  fi
}
vrai() {  # NOM COMMANDE…
  local nom=$1; shift
  if ! "$@"; then echo "ÉCHEC $nom"; echecs=$((echecs + 1)); fi
}
contient() { case "$1" in *"$2"*) return 0 ;; *) return 1 ;; esac; }
vierge() { rm -rf "$donnees" "$WINEPREFIX/drive_c/users/$utilisateur/AppData/Local/quillmark.poste"; }
unix() { wine winepath -u "$1" 2>/dev/null; }

echo "== état de la base, sorties et codes"
vierge
pc base_etat
egal "base_etat" '{"durable":true,"incident":null}' "$sortie"
egal "base_etat code" 0 "$code"
vrai "la base est dans AppData\\Roaming\\quillmark.poste" test -s "$donnees/poste.sqlite3"
wine "$exe" base_etat > "$WINEPREFIX/sortie.bin" 2>/dev/null
egal "sortie en octets (UTF-8, \\n sans \\r)" "$(printf '{"durable":true,"incident":null}\n' | od -An -tx1)" \
  "$(od -An -tx1 < "$WINEPREFIX/sortie.bin")"
pc --fenetre afficheur base_etat
egal "commande refusée à une fenêtre : code" 1 "$code"
vrai "commande refusée : la phrase" contient "$erreur" "not allowed"
for usage in "" "--fenetre" "base_etat {pas-du-json" "base_etat {} en-trop"; do
  # shellcheck disable=SC2086
  pc $usage
  egal "usage « $usage »" 2 "$code"
done

echo "== caissiers et PIN (arguments UTF-16)"
pc caissier_connecte '{"userId":"0f8fad5b-d9cb-469f-a165-70867728950e","nom":"Zoé Ñúñez 日本"}'
egal "caissier_connecte" 0 "$code"
pc caissiers_lister
vrai "le nom revient intact en UTF-8" contient "$sortie" '"Zoé Ñúñez 日本"'
pc caissier_definir_pin '{"userId":"0f8fad5b-d9cb-469f-a165-70867728950e","pin":"975310"}'
egal "caissier_definir_pin" 0 "$code"
pc caissier_verifier_pin '{"userId":"0f8fad5b-d9cb-469f-a165-70867728950e","pin":"975310"}'
egal "PIN juste" '{"verdict":"correct"}' "$sortie"
pc caissier_verifier_pin '{"userId":"0f8fad5b-d9cb-469f-a165-70867728950e","pin":"864209"}'
egal "PIN faux" '{"verdict":"incorrect","essaisRestants":4}' "$sortie"
vrai "le PIN n'est nulle part en clair" test -z "$(grep -rl 975310 "$donnees" 2>/dev/null)"

echo "== coffre"
pc coffre_ecrire '{"cle":"quillmark-poste-session","valeur":"valeur-secrete-42"}'
egal "coffre_ecrire" 0 "$code"
pc coffre_lire '{"cle":"quillmark-poste-session"}'
egal "coffre_lire" '"valeur-secrete-42"' "$sortie"
vrai "une entrée de coffre existe sur le disque" test -n "$(find "$donnees" -type f -newer "$donnees/poste.sqlite3" | head -1)"
vrai "aucun fichier ne tient la valeur en clair" test -z "$(grep -rl valeur-secrete-42 "$WINEPREFIX/drive_c/users" 2>/dev/null)"
pc coffre_effacer '{"cle":"quillmark-poste-session"}'
pc coffre_lire '{"cle":"quillmark-poste-session"}'
egal "coffre_lire après effacement" 'null' "$sortie"

echo "== identité"
pc poste_identite
premiere=$sortie
pc poste_identite
egal "identité stable" "$premiere" "$sortie"
vrai "identité non vide" contient "$premiere" '"'
vrai "le poste dit à l'interface qu'il est sous Windows" contient "$premiere" '"systeme":"windows"'

echo "== file des ventes"
portee='{"userId":"0f8fad5b-d9cb-469f-a165-70867728950e","espace":"personnel"}'
vente='{"reference":"WIN-1","creeLe":"2026-12-14T05:00:00.000Z","numeroProvisoire":"PROVISOIRE-000001","organizationId":null,"lignes":[{"productId":"p1","productName":"Café crème","unit":"tasse","quantity":2,"unitPrice":500}],"paymentMethod":"cash","amountPaid":1000,"discount":0,"clientId":null,"customerName":null,"note":null,"subtotal":1000,"total":1000,"statut":"en_attente","tentatives":0,"motif":null}'
pc_entree "{\"portee\":$portee,\"vente\":$vente}" file_ajouter
egal "file_ajouter par l'entrée standard" 'null' "$sortie"
pc file_lire "{\"portee\":$portee}"
egal "file_lire" "[$vente]" "$sortie"

echo "== instantanés et réglages"
pc instantane_enregistrer '{"userId":"0f8fad5b-d9cb-469f-a165-70867728950e","cle":"poste:personnel","contenu":{"produits":["Thé à la menthe"]}}'
egal "instantane_enregistrer" 0 "$code"
pc instantane_lire '{"userId":"0f8fad5b-d9cb-469f-a165-70867728950e","cle":"poste:personnel"}'
vrai "instantane_lire rend le contenu" contient "$sortie" '"Thé à la menthe"'
pc impression_reglages_lire
reglages=$sortie
egal "impression_reglages_lire" 0 "$code"
pc impression_reglages_enregistrer "{\"reglages\":$reglages}"
egal "impression_reglages_enregistrer" 0 "$code"

echo "== copies et reprise d'un fichier abîmé"
pc poste_copie_creer
egal "poste_copie_creer" 'null' "$sortie"
pc poste_copies_etat
vrai "poste_copies_etat nomme une copie" contient "$sortie" '.sqlite3'
printf 'plus une base' > "$donnees/poste.sqlite3"
rm -f "$donnees"/poste.sqlite3-*
pc base_etat
egal "reprise : code" 0 "$code"
vrai "reprise : l'incident nomme le fichier mis de côté" contient "$sortie" 'poste.sqlite3.illisible-'
vrai "reprise : la dernière copie saine est reprise" contient "$sortie" 'copie automatique saine'
pc file_lire "{\"portee\":$portee}"
egal "la vente revient de la copie" "[$vente]" "$sortie"

echo "== sauvegarde du poste : export puis import sur un poste neuf"
pc poste_sauvegarde_exporter
egal "poste_sauvegarde_exporter" 0 "$code"
chemin=$(printf '%s' "$sortie" | sed -e 's/^"//' -e 's/"$//' -e 's/\\\\/\\/g')
vrai "la sauvegarde est dans Downloads" contient "$chemin" 'Downloads'
fichier=$(unix "$chemin")
vrai "le fichier de sauvegarde existe" test -s "$fichier"
vierge
contenu=$(node -e 'process.stdout.write(JSON.stringify({contenu: require("fs").readFileSync(process.argv[1], "utf8")}))' "$fichier" 2>/dev/null ||
          python3 -c 'import json,sys; print(json.dumps({"contenu": open(sys.argv[1], encoding="utf-8").read()}), end="")' "$fichier")
pc_entree "$contenu" poste_sauvegarde_importer
# The print settings saved above travel with the backup.
egal "poste_sauvegarde_importer" '{"ventesAjoutees":1,"ventesDejaConnues":0,"reglagesRepris":true,"reglagesIgnores":false}' "$sortie"
pc file_lire "{\"portee\":$portee}"
vrai "la vente importée est en file" contient "$sortie" '"reference":"WIN-1"'
vrai "la vente importée garde son texte" contient "$sortie" '"productName":"Café crème"'
pc impression_reglages_lire
egal "les réglages importés" "$reglages" "$sortie"
pc fichier_sauvegarde_ecrire '{"nom":"../x.json","contenu":""}'
egal "nom de fichier hors du dossier refusé" 1 "$code"

echo "== export des journaux"
pc journaux_exporter
egal "journaux_exporter" 0 "$code"
chemin=$(printf '%s' "$sortie" | sed -e 's/^"//' -e 's/"$//' -e 's/\\\\/\\/g')
fichier=$(unix "$chemin")
vrai "l'export des journaux existe" test -s "$fichier"
vrai "l'en-tête nomme Windows" grep -q Windows "$fichier"

if [ "$echecs" -gt 0 ]; then
  echo "commandes.sh : $echecs échec(s)"
  exit 1
fi
echo "commandes.sh : tout est bon"
