#!/usr/bin/env bash
# A private PostgreSQL cluster for the hosted service's database: a folder of its own, reached
# only through the Unix socket inside that folder (listen_addresses empty: no TCP port at all).
# The folder is created and initialised the first time and kept afterwards, so a cluster stopped
# and started again on the same folder finds its data. Prints one line when it accepts
# connections ("postgres prêt : host=DOSSIER user=postgres"); TERM or INT stops it.
#
#   scripts/postgres-prive.sh --donnees DOSSIER [--jetable] [--tant-que-entree]
#
# --jetable trades durability for speed (no fsync): for test clusters thrown away afterwards.
# --tant-que-entree stops the cluster too when standard input closes: a program that starts it
# with a pipe there takes it along when it ends, however it ends (even killed outright).
# As root (CI, these machines), the server runs as the `postgres` user that Debian's package
# creates, on a folder it owns: PostgreSQL refuses to run as root.
set -euo pipefail

donnees="" jetable=0 tant_que_entree=0
usage="usage : $0 --donnees DOSSIER [--jetable] [--tant-que-entree]"
while [ $# -gt 0 ]; do
  case "$1" in
    --donnees) donnees="${2:?}"; shift 2 ;;
    --jetable) jetable=1; shift ;;
    --tant-que-entree) tant_que_entree=1; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
[ -n "$donnees" ] || { echo "$usage" >&2; exit 2; }

bin=""
for d in /usr/lib/postgresql/15/bin $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -rV); do
  if [ -x "$d/postgres" ]; then bin="$d"; break; fi
done
[ -n "$bin" ] || { echo "PostgreSQL est introuvable : installez postgresql-15 (scripts/paquets.sh)." >&2; exit 1; }

mkdir -p "$donnees"
donnees="$(cd "$donnees" && pwd)"
# The socket's path must fit in a sockaddr_un (107 bytes).
if [ $(( ${#donnees} + 15 )) -gt 107 ]; then
  echo "Le dossier $donnees est trop long pour la prise du serveur : choisissez un chemin plus court." >&2
  exit 1
fi

comme=() serveur_comme=()
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || { echo "L'utilisateur postgres est introuvable : installez postgresql-15." >&2; exit 1; }
  chown postgres: "$donnees"
  comme=(runuser -u postgres --)
  # setpriv replaces itself with the server (runuser would stay between and keep the signals).
  serveur_comme=(setpriv --reuid=postgres --regid=postgres --init-groups --)
  if ! "${comme[@]}" test -w "$donnees"; then
    echo "Le dossier $donnees n'est pas accessible à l'utilisateur postgres : choisissez-en un sous /tmp." >&2
    exit 1
  fi
fi
chmod 700 "$donnees"

if [ ! -f "$donnees/PG_VERSION" ]; then
  # Trust on the socket only: the socket lives in a folder only the cluster's owner can enter.
  "${comme[@]}" "$bin/initdb" -D "$donnees" -U postgres --auth=trust --encoding=UTF8 --locale=C.UTF-8 >"$donnees.initdb.log" 2>&1 \
    || { cat "$donnees.initdb.log" >&2; echo "Le groupe PostgreSQL n'a pas pu être créé dans $donnees." >&2; exit 1; }
  rm -f "$donnees.initdb.log"
fi

options=(-c listen_addresses= -c "unix_socket_directories=$donnees" -c unix_socket_permissions=0700
  -c max_connections=100 -c shared_buffers=64MB -c wal_level=logical -c max_wal_senders=4 -c max_replication_slots=4)
if [ "$jetable" -eq 1 ]; then options+=(-c fsync=off -c synchronous_commit=off -c full_page_writes=off); fi

"${serveur_comme[@]}" "$bin/postgres" -D "$donnees" "${options[@]}" >>"$donnees/serveur.log" 2>&1 &
serveur=$!
# INT is PostgreSQL's fast shutdown: open sessions are ended, committed data kept.
arreter() { kill -INT "$serveur" 2>/dev/null || true; wait "$serveur" 2>/dev/null || true; exit 0; }
trap arreter TERM INT

until "$bin/pg_isready" -q -h "$donnees" -U postgres; do
  if ! kill -0 "$serveur" 2>/dev/null; then
    tail -20 "$donnees/serveur.log" >&2
    echo "Le serveur PostgreSQL s'est arrêté au démarrage (journal : $donnees/serveur.log)." >&2
    exit 1
  fi
  sleep 0.1
done
echo "postgres prêt : host=$donnees user=postgres"
if [ "$tant_que_entree" -eq 1 ]; then
  # Standard input given explicitly: a background job would otherwise read /dev/null.
  { cat >/dev/null; kill -TERM $$; } <&0 &
fi
wait "$serveur"
