#!/bin/bash
# Installs what is missing, builds Tinbrook and starts it.
#
# By default it works on simulated cards (files under
# ~/.local/share/tinbrook/simulated), so every operation can be tried without
# hardware and without risk. With --real-drives it lists the machine's own
# removable drives instead. With --payload DIR it starts a branded copy: the
# bundle copied to ~/.local/share/tinbrook/branded/Tinbrook.app with the
# payload.* files of DIR in its payload folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
real=no
payload=
while [ $# -gt 0 ]; do
  case $1 in
    --real-drives) real=yes ;;
    --payload) [ $# -ge 2 ] || { echo "--payload needs a folder" >&2; exit 2; }; payload=$2; shift ;;
    *) echo "usage: $0 [--real-drives] [--payload DIR]" >&2; exit 2 ;;
  esac
  shift
done

bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"

if [ $real = no ]; then
  export TINBROOK_SIMULATED_DISKS=${TINBROOK_SIMULATED_DISKS:-${XDG_DATA_HOME:-$HOME/.local/share}/tinbrook/simulated}
  # A device path ends at its first blank in the device list.
  case $TINBROOK_SIMULATED_DISKS in
    *" "*) TINBROOK_SIMULATED_DISKS=/tmp/tinbrook-simulated-$(id -u) ;;
  esac
  bash "$top/scripts/make-simulated-cards.sh" "$TINBROOK_SIMULATED_DISKS"
  echo "Simulated cards in $TINBROOK_SIMULATED_DISKS/dev; sample images in $TINBROOK_SIMULATED_DISKS/samples"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM="vnc:size=1024x640:port=5900"
  echo "No display found. Tinbrook shows its window over VNC instead:"
  echo "connect a VNC viewer to localhost:5900 (or start it under 'xvfb-run' or on a desktop)."
fi
bundle=$top/build/Tinbrook.app
if [ -n "$payload" ]; then
  branded=${XDG_DATA_HOME:-$HOME/.local/share}/tinbrook/branded
  rm -rf "$branded/Tinbrook.app"
  mkdir -p "$branded"
  cp -r "$bundle" "$branded/Tinbrook.app"
  bundle=$branded/Tinbrook.app
  mkdir -p "$bundle/Contents/Resources/Payload"
  found=no
  for f in "$payload"/payload.*; do
    [ -f "$f" ] && cp "$f" "$bundle/Contents/Resources/Payload/" && found=yes
  done
  [ $found = yes ] || { echo "no payload.* files in $payload" >&2; exit 2; }
  echo "Branded copy: $bundle (its payload folder: $bundle/Contents/Resources/Payload)"
fi
exec "$bundle/Contents/MacOS/tinbrook"
