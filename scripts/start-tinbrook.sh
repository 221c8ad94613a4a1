#!/bin/bash
# Starts a built Tinbrook: start-tinbrook.sh PROGRAM [--real-drives]
#
# By default on simulated cards (files under ~/.local/share/tinbrook/simulated,
# or a private folder when that path holds a blank); with --real-drives on the
# machine's own removable drives.
#
# Without a display it starts a private X server (Xvfb) and a VNC server that
# listens on the loopback address only and asks for a password made for this
# run. From another machine, reach it through SSH:
#     ssh -L 5900:localhost:5900 USER@THIS-MACHINE
# then point a VNC viewer at localhost:5900 (or the port printed) and give the
# printed password.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=$1
shift
real=no
for arg in "$@"; do
  case $arg in
    --real-drives) real=yes ;;
    *) echo "usage: $0 PROGRAM [--real-drives]" >&2; exit 2 ;;
  esac
done

# A folder of our own for this run: made by mktemp (mode 0700, a name nobody
# can guess), never a fixed path in a shared folder.
private=$(mktemp -d "${TMPDIR:-/tmp}/tinbrook-run.XXXXXXXXXX" 2>/dev/null || mktemp -d /tmp/tinbrook-run.XXXXXXXXXX)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf -- "$private"
}
trap cleanup EXIT

if [ $real = no ]; then
  folder=${TINBROOK_SIMULATED_DISKS:-${XDG_DATA_HOME:-$HOME/.local/share}/tinbrook/simulated}
  # A device path ends at its first blank in the device list.
  case $folder in
    *[[:space:]]*) folder=$private/simulated ;;
  esac
  export TINBROOK_SIMULATED_DISKS=$folder
  bash "$top/scripts/make-simulated-cards.sh" "$TINBROOK_SIMULATED_DISKS"
  echo "Simulated cards in $TINBROOK_SIMULATED_DISKS/dev; sample images in $TINBROOK_SIMULATED_DISKS/samples"
else
  unset TINBROOK_SIMULATED_DISKS
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  status=0
  "$program" || status=$?
  exit $status
fi

# No display. Never serve the window, and its password dialog, to the
# network without a password: Qt's own VNC platform listens on every
# interface and asks for none, so an X server and x11vnc are used instead.
for needed in Xvfb x11vnc; do
  command -v "$needed" >/dev/null || { echo "No display found, and $needed is missing (apt-get install xvfb x11vnc)." >&2; exit 1; }
done
password=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | cut -c1-8)
( umask 077; x11vnc -storepasswd "$password" "$private/vnc.pass" >/dev/null 2>&1 )
Xvfb -displayfd 3 -screen 0 1024x640x24 -nolisten tcp 3>"$private/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$private/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
[ -s "$private/display" ] || { echo "Xvfb did not start." >&2; exit 1; }
export DISPLAY=:$(tr -d '\n' < "$private/display")
port=$(x11vnc -display "$DISPLAY" -localhost -autoport 5900 -rfbauth "$private/vnc.pass" -forever -shared \
         -quiet -bg -o "$private/x11vnc.log" 2>/dev/null | sed -n 's/^PORT=//p')
[ -n "$port" ] || { echo "x11vnc did not start; see its log." >&2; cat "$private/x11vnc.log" >&2; exit 1; }
export TINBROOK_VNC_PORT=$port
echo "No display found. Tinbrook shows its window over VNC on localhost:$port only; password: $password"
echo "From another machine: ssh -L $port:localhost:$port $(id -un)@$(hostname), then connect a viewer to localhost:$port."
status=0
"$program" || status=$?
exit $status
