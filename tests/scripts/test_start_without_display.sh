#!/bin/bash
# The start script without a display: the window is served over VNC on the
# loopback address only, behind a password, and the simulated cards live in a
# private folder when the usual one cannot be used. Skips (77) where Xvfb or
# x11vnc is missing.
set -euo pipefail
top=$1
for needed in Xvfb x11vnc ss; do
  command -v "$needed" >/dev/null || { echo "SKIP: needs $needed"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT

# Stands in for the program: looks at what the script set up around it.
cat > "$scratch/program" <<'PROGRAM'
#!/bin/bash
out=$REPORT
{
  echo "folder=$TINBROOK_SIMULATED_DISKS"
  echo "folder_mode=$(stat -c %a "$(dirname "$TINBROOK_SIMULATED_DISKS")")"
  echo "port=$TINBROOK_VNC_PORT"
  echo "qpa=${QT_QPA_PLATFORM:-}"
  ss -Hltn "sport = :$TINBROOK_VNC_PORT" | awk '{print "listen=" $4}'
  # The RFB handshake: which security types does the server offer?
  exec 3<>"/dev/tcp/127.0.0.1/$TINBROOK_VNC_PORT"
  read -r -t 10 version <&3
  echo "version=$version"
  printf 'RFB 003.008\n' >&3
  echo "security=$(head -c 2 <&3 | od -An -tu1 | tr -s ' ')"
  exec 3<&-
} > "$out"
PROGRAM
chmod +x "$scratch/program"

home="$scratch/home with blank"
mkdir -p "$home"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u TINBROOK_SIMULATED_DISKS -u XDG_DATA_HOME \
  HOME="$home" REPORT="$scratch/report" bash "$top/scripts/start-tinbrook.sh" "$scratch/program" > "$scratch/out"
cat "$scratch/report"

fail() { echo "FAIL: $*"; cat "$scratch/out"; exit 1; }
grep -q '^qpa=$' "$scratch/report" || fail "Qt's VNC platform was chosen"
listens=$(grep '^listen=' "$scratch/report" | cut -d= -f2-)
[ -n "$listens" ] || fail "nothing listens on the VNC port"
while read -r address; do
  case $address in
    127.0.0.1:*|\[::1\]:*) ;;
    *) fail "VNC listens on $address" ;;
  esac
done <<< "$listens"
# One security type offered, 2 (VNC password); never 1 (none).
grep -q '^security= 1 2$' "$scratch/report" || fail "VNC does not ask for a password: $(grep security "$scratch/report")"
grep -q 'password: ' "$scratch/out" || fail "the password is not shown to the user"
grep -q 'ssh -L' "$scratch/out" || fail "no word on reaching it through SSH"
folder=$(sed -n 's/^folder=//p' "$scratch/report")
case $folder in
  *[[:space:]]*) fail "cards under a path with blanks: $folder" ;;
  /tmp/tinbrook-simulated-*) fail "a guessable shared folder: $folder" ;;
esac
grep -q '^folder_mode=700$' "$scratch/report" || fail "the private folder is not 0700"
[ ! -e "$folder" ] || fail "the private folder outlived the run"
echo "PASS"
