#!/bin/bash
# make-simulated-cards.sh never writes through a link planted in its folder.
set -euo pipefail
top=$1
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

victim=$scratch/victim
printf 'precious\n' > "$victim"
folder=$scratch/cards
mkdir -p "$folder/dev" "$folder/samples"
ln -s "$victim" "$folder/dev/card1"
ln -s "$victim" "$folder/locked.conf"
if bash "$top/scripts/make-simulated-cards.sh" "$folder" 2>"$scratch/err"; then :; fi
[ "$(cat "$victim")" = precious ] || fail "wrote through a planted card or conf link"

rm -rf "$folder"; mkdir -p "$folder/samples"
ln -s "$victim" "$folder/samples/sample.img"
if bash "$top/scripts/make-simulated-cards.sh" "$folder" 2>"$scratch/err"; then :; fi
[ "$(cat "$victim")" = precious ] || fail "wrote through a planted sample link"

rm -rf "$folder"; mkdir -p "$scratch/elsewhere"
ln -s "$scratch/elsewhere" "$folder"
if bash "$top/scripts/make-simulated-cards.sh" "$folder" 2>"$scratch/err"; then fail "used a folder that is a link"; fi
[ -z "$(ls -A "$scratch/elsewhere")" ] || fail "wrote into the folder a link points to"
echo "PASS"
