#!/bin/bash
# Installs what is missing, builds Tinbrook and starts it.
#
# By default it works on simulated cards (files under
# ~/.local/share/tinbrook/simulated), so every operation can be tried without
# hardware and without risk. With --real-drives it lists the machine's own
# removable drives instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
real=no
for arg in "$@"; do
  case $arg in
    --real-drives) real=yes ;;
    *) echo "usage: $0 [--real-drives]" >&2; exit 2 ;;
  esac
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
exec "$top/build/Tinbrook.app/Contents/MacOS/tinbrook"
