#!/usr/bin/env bash
# Runs a command inside a private desktop: its own X server, the openbox window manager and a D-Bus
# session bus, all stopped when the command ends. Used by the shell's tests and by any end-to-end
# test of the real station (WebKitWebDriver included).
#
#   tests/coquille/sous-x.sh [--deux-ecrans] [--] COMMANDE [ARGUMENTS…]
#
# One monitor: Xvfb 1280×1024. Two monitors (--deux-ecrans): Xorg's dummy driver, DUMMY0 at 0,0
# (primary, 1280×1024) and DUMMY1 1024×768 at its right. The command sees DISPLAY and
# DBUS_SESSION_BUS_ADDRESS; its exit status is this script's. Stopped by a signal (TERM, INT,
# HUP), it stops the command with its session bus, then the desktop.
set -euo pipefail

deux=0
if [ "${1:-}" = "--deux-ecrans" ]; then deux=1; shift; fi
if [ "${1:-}" = "--" ]; then shift; fi
[ $# -gt 0 ] || { echo "usage : $0 [--deux-ecrans] [--] COMMANDE…" >&2; exit 2; }

travail=$(mktemp -d /tmp/poste-x.XXXXXX)
pids=()
groupe=""  # the command's process group: dbus-run-session, its bus, the command and its children
groupe_vivant() { ps -e -o pgid=,stat= | awk -v g="$groupe" '$1 == g && $2 !~ /^Z/ { n++ } END { exit !n }'; }
arreter_groupe() {
  [ -n "$groupe" ] || return 0
  kill -TERM -- "-$groupe" 2>/dev/null || return 0
  # Members that have ended stay zombies until reaped (the leader by this script, orphans by the
  # system): only live ones are waited for, five seconds at most.
  for _ in $(seq 50); do
    groupe_vivant || break
    sleep 0.1
  done
  kill -KILL -- "-$groupe" 2>/dev/null || true
  wait "$groupe" 2>/dev/null || true
}
nettoyer() {
  arreter_groupe
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$travail"
}
trap nettoyer EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

exec {fd}<> <(:)
if [ "$deux" -eq 1 ]; then
  cat > "$travail/xorg.conf" <<'CONF'
Section "Device"
  Identifier "carte"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "moniteur"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "ecran"
  Device "carte"
  Monitor "moniteur"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2560 1024
  EndSubSection
EndSection
CONF
  Xorg -noreset -nolisten tcp -displayfd "$fd" -config "$travail/xorg.conf" -logfile "$travail/xorg.log" \
    >"$travail/x.out" 2>&1 &
else
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >"$travail/x.out" 2>&1 &
fi
pids+=($!)
read -r -t 30 -u "$fd" numero || { echo "le serveur X n'a pas démarré" >&2; cat "$travail/x.out" >&2; exit 1; }
export DISPLAY=":$numero"

if [ "$deux" -eq 1 ]; then
  xrandr --newmode "1024x768_60" 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync 2>/dev/null || true
  xrandr --addmode DUMMY1 1024x768_60
  xrandr --output DUMMY0 --primary --mode 1280x1024 --pos 0x0 \
         --output DUMMY1 --mode 1024x768_60 --right-of DUMMY0
  # A full query makes the server publish the new layout to clients that only read the current one
  # (GDK), which otherwise may still see one monitor.
  xrandr >/dev/null
  xrandr --listmonitors >/dev/null
fi

export NO_AT_BRIDGE=1
openbox --sm-disable >"$travail/openbox.log" 2>&1 &
pids+=($!)
# The window manager is ready once it has claimed the screen.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# Its own session, so that a stop reaches all of it; standard input stays the caller's.
setsid dbus-run-session -- "$@" <&0 &
groupe=$!
set +e
wait "$groupe"
statut=$?
set -e
exit $statut
