#!/bin/bash
# Installs what is missing, builds Tinbrook and starts it.
#
# By default it works on simulated cards (files under
# ~/.local/share/tinbrook/simulated), so every operation can be tried without
# hardware and without risk. With --real-drives it lists the machine's own
# removable drives instead.
#
# Without a display it shows the window over VNC on the loopback address only,
# with a password made for the run (see start-tinbrook.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
for arg in "$@"; do
  case $arg in
    --real-drives) ;;
    *) echo "usage: $0 [--real-drives]" >&2; exit 2 ;;
  esac
done

bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"

exec bash "$top/scripts/start-tinbrook.sh" "$top/build/Tinbrook.app/Contents/MacOS/tinbrook" "$@"
