#!/bin/bash
# Lays out a folder of simulated cards (plain files that the disk utility
# serves instead of real drives) and a small sample image to write to them.
# Usage: make-simulated-cards.sh FOLDER     (existing cards are left alone)
set -euo pipefail
folder=$1
mkdir -p "$folder/dev" "$folder/samples"

card() { # name size-in-MiB [conf lines...]
  local name=$1 size=$2
  shift 2
  [ -e "$folder/dev/$name" ] || [ -e "$folder/ejected/$name" ] || truncate -s "${size}M" "$folder/dev/$name"
  if [ $# -gt 0 ]; then printf '%s\n' "$@" > "$folder/$name.conf"; fi
}

card card1 64
card locked 32 "media-name=Locked SD Card Reader" "read-only=yes"
card internal 128 "media-name=Internal Disk" "removable=no" "ejectable=no"

image=$folder/samples/sample.img
if [ ! -e "$image" ]; then
  # A small image with a recognisable start, so a restore can be checked by eye.
  { printf 'TINBROOK SAMPLE IMAGE\n'; head -c $((6 * 1024 * 1024 + 4321)) /dev/urandom; } > "$image"
  (cd "$folder/samples" && zip -q sample.zip sample.img && 7za a -bd -t7z sample.7z sample.img >/dev/null)
fi
