#!/bin/bash
# Installs what is missing, builds Tinbrook and starts it.
#
# By default it works on simulated cards (files under
# ~/.local/share/tinbrook/simulated), so every operation can be tried without
# hardware and without risk. With --real-drives it lists the machine's own
# removable drives instead. With --payload DIR it starts a branded copy: the
# bundle copied to ~/.local/share/tinbrook/branded/Tinbrook.app with the
# payload.* files of DIR in its payload folder.
#
# Without a display it shows the window over VNC on the loopback address only,
# with a password made for the run (see start-tinbrook.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
payload=
pass_on=()
while [ $# -gt 0 ]; do
  case $1 in
    --real-drives) pass_on+=("$1") ;;
    --payload) [ $# -ge 2 ] || { echo "--payload needs a folder" >&2; exit 2; }; payload=$2; shift ;;
    *) echo "usage: $0 [--real-drives] [--payload DIR]" >&2; exit 2 ;;
  esac
  shift
done

bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"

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

exec bash "$top/scripts/start-tinbrook.sh" "$bundle/Contents/MacOS/tinbrook" "${pass_on[@]}"
