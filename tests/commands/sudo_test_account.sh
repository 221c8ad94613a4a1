#!/bin/bash
# A throwaway account with a known password and sudo rights, for proving the
# password check against the real sudo. Needs root; without it the tests skip.
set -u
account=tinbrook-sudo-test
# The same text stands in tst_password.cpp.
password='Kn0wn pass & "quotes" $HOME `x`'
sudoers=/etc/sudoers.d/tinbrook-sudo-test

case "${1:-}" in
create)
    [ "$(id -u)" = 0 ] || exit 0
    command -v sudo >/dev/null || exit 0
    id "$account" >/dev/null 2>&1 || useradd --no-create-home --shell /bin/bash "$account" || exit 1
    printf '%s:%s\n' "$account" "$password" | chpasswd || exit 1
    printf '%s ALL=(ALL) ALL\n' "$account" > "$sudoers" && chmod 440 "$sudoers"
    ;;
remove)
    [ "$(id -u)" = 0 ] || exit 0
    rm -f "$sudoers"
    id "$account" >/dev/null 2>&1 && userdel "$account"
    exit 0
    ;;
run)
    shift
    id "$account" >/dev/null 2>&1 && [ "$(id -u)" = 0 ] || { echo "no test account: skipped"; exit 77; }
    # The build tree may not be readable by the account: run a copy.
    work=$(mktemp -d /tmp/tinbrook-sudo-test.XXXXXX)
    chmod 755 "$work"
    binary="$work/$(basename "$1")"
    install -m 755 "$1" "$binary"
    shift
    runuser -u "$account" -- env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work" \
        QT_QPA_PLATFORM=offscreen "$binary" "$@"
    status=$?
    rm -rf "$work"
    exit $status
    ;;
*)
    echo "usage: $0 create|remove|run TEST_BINARY [ARGS...]" >&2
    exit 2
    ;;
esac
