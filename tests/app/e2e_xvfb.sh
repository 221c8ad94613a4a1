#!/bin/bash
# Tinbrook as a user meets it, in a real X server: the password dialog comes
# first; a valid password leads to the fixed-size main window; Cancel and a
# wrong password end the program with status 1. Runs the real program as the
# throwaway sudo account, so real sudo judges the password.
# Usage: e2e_xvfb.sh BUNDLE_DIR EXPECTED_CAPTION_START
set -u
bundle=$1
caption_start=$2
account=${TINBROOK_TEST_ACCOUNT:-tinbrook-sudo-test} # as sudo_test_account.sh names it
password='Kn0wn pass & "quotes" $HOME `x`' # as sudo_test_account.sh sets it

skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "needs root to run as the test account"
id "$account" >/dev/null 2>&1 || skip "no test account"
for tool in Xvfb xdotool xprop; do command -v $tool >/dev/null || skip "$tool missing"; done

work=$(mktemp -d /tmp/tinbrook-e2e.XXXXXX)
chmod 755 "$work"
cp -r "$bundle" "$work/Tinbrook.app"
mkdir -p "$work/cards/dev" && truncate -s 64M "$work/cards/dev/card1"
chmod -R a+rwX "$work"
exec 3>"$work/display"
Xvfb -displayfd 3 -ac -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
# runuser passes the termination on to the program it started.
program=
trap 'kill $xvfb $program 2>/dev/null; wait; rm -rf "$work"' EXIT
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")

failures=0
check() { # description, condition...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

start_program() {
  runuser -u "$account" -- env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work" DISPLAY="$DISPLAY" \
    TINBROOK_SIMULATED_DISKS="$work/cards" "$work/Tinbrook.app/Contents/MacOS/tinbrook" >/dev/null 2>&1 &
  program=$!
}
wait_window() { timeout 30 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1; }
visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
# Waits up to 20 s for the program to end; its exit status lands in $status.
wait_exit() {
  for _ in $(seq 200); do kill -0 $program 2>/dev/null || break; sleep 0.1; done
  kill -0 $program 2>/dev/null && kill $program
  wait $program
  status=$?
  program=
}

# 1. A valid password leads to the main window.
start_program
dialog=$(wait_window "^Tinbrook - Admin Password$")
check "the password dialog comes first" test -n "$dialog"
check "no main window before the password" test -z "$(visible_window "^$caption_start")"
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool type --delay 20 "$password"
xdotool key Return
main=$(wait_window "^$caption_start")
check "the main window follows a valid password" test -n "$main"
if [ -n "$main" ]; then
  title=$(xdotool getwindowname "$main")
  check "caption '$title' ends with the maker's notice and year" grep -q "$(date +%Y)" <<<"$title"
  geometry=$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')
  check "window is 800x448 (got $geometry)" test "$geometry" = 800x448
  hints=$(xprop -id "$main" WM_NORMAL_HINTS)
  check "window cannot be resized" grep -q "program specified minimum size: 800 by 448" <<<"$hints"
  check "window cannot be resized (maximum)" grep -q "program specified maximum size: 800 by 448" <<<"$hints"
fi
kill $program 2>/dev/null; wait $program 2>/dev/null; program=

# 2. Cancel ends the program with status 1.
start_program
dialog=$(wait_window "^Tinbrook - Admin Password$")
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool key Escape
wait_exit
check "Cancel ends with status 1 (got $status)" test "$status" = 1
check "no main window after Cancel" test -z "$(visible_window "^$caption_start")"

# 3. A wrong password: the message, then status 1.
start_program
dialog=$(wait_window "^Tinbrook - Admin Password$")
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool type --delay 20 "wrong password"
xdotool key Return
message=$(wait_window "^Tinbrook - Incorrect Sudo Password$")
check "the Incorrect Sudo Password message shows" test -n "$message"
xdotool windowfocus --sync "$message" 2>/dev/null
xdotool key Return
wait_exit
check "then the program ends with status 1 (got $status)" test "$status" = 1

echo "$failures failed"
[ $failures -eq 0 ]
