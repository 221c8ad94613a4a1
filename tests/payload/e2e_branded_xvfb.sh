#!/bin/bash
# A branded copy of Tinbrook as a user meets it, in a real X server: the
# payload's window and password dialog; sealing on the first start, the check
# on the next; a changed picture or archive ends the program with "File
# corruption detected" before the password is asked. Runs the real program as
# the throwaway sudo account.
# Usage: e2e_branded_xvfb.sh BUNDLE_DIR SAMPLE_PAYLOAD_DIR
set -u
bundle=$1
sample=$2
account=${TINBROOK_TEST_ACCOUNT:-tinbrook-sudo-test} # as sudo_test_account.sh names it
password='Kn0wn pass & "quotes" $HOME `x`' # as sudo_test_account.sh sets it

skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "needs root to run as the test account"
id "$account" >/dev/null 2>&1 || skip "no test account"
for tool in Xvfb xdotool xprop 7za; do command -v $tool >/dev/null || skip "$tool missing"; done

work=$(mktemp -d /tmp/tinbrook-branded.XXXXXX)
chmod 755 "$work"
program=
xvfb=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -ac -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")

# The image archive as 7z too.
mkdir -p "$work/image"
7za x -bd -y -o"$work/image" "$sample/payload.zip" >/dev/null || { echo "cannot unpack the sample"; exit 1; }
7za a -bd -y "$work/payload.7z" "$work/image/acme-os.img" >/dev/null || { echo "cannot pack 7z"; exit 1; }

failures=0
check() { # description, condition...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# A fresh copy of the bundle with the given payload files (source:name ...).
make_bundle() {
  rm -rf "$work/Tinbrook.app"
  cp -r "$bundle" "$work/Tinbrook.app"
  payload="$work/Tinbrook.app/Contents/Resources/Payload"
  rm -rf "$payload"
  mkdir -p "$payload" "$work/cards/dev"
  local pair
  for pair in "$@"; do cp "${pair%%:*}" "$payload/${pair##*:}"; done
  chmod -R a+rwX "$work"
}
# Changes the byte in the middle of a file.
flip_byte() {
  local file=$1 offset byte
  offset=$(( $(stat -c %s "$file") / 2 ))
  byte=$(od -An -tu1 -j"$offset" -N1 "$file" | tr -d ' ')
  printf "\\$(printf %03o $(( byte ^ 1 )))" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}
start_program() {
  runuser -u "$account" -- env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work" DISPLAY="$DISPLAY" \
    TINBROOK_SIMULATED_DISKS="$work/cards" "$work/Tinbrook.app/Contents/MacOS/tinbrook" >/dev/null 2>&1 &
  program=$!
}
wait_window() { timeout 15 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1; }
visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
wait_exit() { # up to 20 s; the exit status lands in $status
  for _ in $(seq 200); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$program" 2>/dev/null && kill "$program"
  wait "$program"
  status=$?
  program=
}
# Starts the program and answers the password dialog with Escape; the dialog
# must carry the payload's title.
start_and_cancel() { # what
  start_program
  local dialog
  dialog=$(wait_window "^Acme Flasher - Administrator$")
  check "$1: the password dialog carries the payload's title" test -n "$dialog"
  [ -n "$dialog" ] && xdotool windowfocus --sync "$dialog" 2>/dev/null && xdotool key Escape
  wait_exit
}
# Starts the program and expects the corruption message instead of the dialog.
expect_corruption() { # what
  start_program
  local message
  message=$(wait_window "^File corruption detected$")
  check "$1: File corruption detected" test -n "$message"
  check "$1: no password dialog" test -z "$(visible_window "^Acme Flasher - Administrator$")"
  [ -n "$message" ] && xdotool windowfocus --sync "$message" 2>/dev/null && xdotool key Escape
  wait_exit
  check "$1: then the program ends (status $status)" test "$status" != 0
}

# 1. The sample payload: the branded window after a valid password.
make_bundle "$sample/payload.zip:payload.zip" "$sample/payload.png:payload.png" "$sample/payload.ini:payload.ini"
start_program
dialog=$(wait_window "^Acme Flasher - Administrator$")
check "the password dialog carries the payload's title" test -n "$dialog"
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool type --delay 20 "$password"
xdotool key Return
main=$(wait_window "^Acme Flasher 1.0 - ")
check "the window carries the payload's caption" test -n "$main"
if [ -n "$main" ]; then
  geometry=$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')
  check "window is 511x364 (got $geometry)" test "$geometry" = 511x364
  hints=$(xprop -id "$main" WM_NORMAL_HINTS)
  check "window cannot be resized (minimum)" grep -q "program specified minimum size: 511 by 364" <<<"$hints"
  check "window cannot be resized (maximum)" grep -q "program specified maximum size: 511 by 364" <<<"$hints"
fi
kill "$program" 2>/dev/null; wait "$program" 2>/dev/null; program=

# 2. Sealing, then the check, with each pair of picture and archive.
sealed_ini="$work/sealme.ini"
{ cat "$sample/payload.ini"; printf '[Application]\nEncryptMe=1\n'; } >"$sealed_ini"
for pair in "png 7z" "jpg zip"; do
  read -r pic arc <<<"$pair"
  picture_source=$sample/payload.png; [ "$pic" = jpg ] && picture_source=$sample/jpeg/payload.jpg
  archive_source=$sample/payload.zip; [ "$arc" = 7z ] && archive_source=$work/payload.7z
  make_bundle "$archive_source:payload.$arc" "$picture_source:payload.$pic" "$sealed_ini:payload.ini"

  start_and_cancel "$pic+$arc first start"
  check "$pic+$arc: payload.huw replaces payload.ini" test -f "$payload/payload.huw" -a ! -e "$payload/payload.ini"
  start_and_cancel "$pic+$arc second start (checked)"

  cp "$payload/payload.$pic" "$work/picture.keep"
  flip_byte "$payload/payload.$pic"
  expect_corruption "$pic+$arc, one byte of the picture changed"
  cp "$work/picture.keep" "$payload/payload.$pic"
  flip_byte "$payload/payload.$arc"
  expect_corruption "$pic+$arc, one byte of the archive changed"
done

echo "$failures failed"
[ $failures -eq 0 ]
