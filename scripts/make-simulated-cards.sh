#!/bin/bash
# Lays out a folder of simulated cards (plain files that the disk utility
# serves instead of real drives) and a small sample image to write to them.
# Usage: make-simulated-cards.sh FOLDER     (existing cards are left alone)
#
# Nothing here follows a link: files are created only where nothing stands,
# so a link planted in the folder is refused rather than written through.
set -euo pipefail
set -o noclobber
folder=$1
umask 077
for dir in "$folder" "$folder/dev" "$folder/samples"; do
  if [ -L "$dir" ]; then echo "$dir is a link; refusing to use it" >&2; exit 1; fi
  mkdir -p -- "$dir"
done

# Creates FILE from standard input, failing if anything (a link included) is there.
create() { cat > "$1"; }

card() { # name size-in-MiB [conf lines...]
  local name=$1 size=$2
  shift 2
  if [ ! -e "$folder/dev/$name" ] && [ ! -L "$folder/dev/$name" ] && [ ! -e "$folder/ejected/$name" ]; then
    create "$folder/dev/$name" </dev/null
    truncate -s "${size}M" -- "$folder/dev/$name"
  fi
  if [ $# -gt 0 ]; then
    rm -f -- "$folder/$name.conf"
    printf '%s\n' "$@" | create "$folder/$name.conf"
  fi
}

card card1 64
card locked 32 "media-name=Locked SD Card Reader" "read-only=yes"
card internal 128 "media-name=Internal Disk" "removable=no" "ejectable=no"

samples=$folder/samples
if [ ! -e "$samples/sample.img" ] && [ ! -L "$samples/sample.img" ]; then
  for f in sample.zip sample.7z; do
    if [ -L "$samples/$f" ]; then echo "$samples/$f is a link; refusing to write it" >&2; exit 1; fi
    rm -f -- "$samples/$f"
  done
  # A small image with a recognisable start, so a restore can be checked by eye.
  { printf 'TINBROOK SAMPLE IMAGE\n'; head -c $((6 * 1024 * 1024 + 4321)) /dev/urandom; } | create "$samples/sample.img"
  (cd "$samples" && zip -q sample.zip sample.img && 7za a -bd -t7z sample.7z sample.img >/dev/null)
fi
