#!/bin/bash
# Throwaway accounts with a known password, for tests that need the real sudo
# or another account: NAME may use sudo, NAME-n may not. Needs root; without
# it the tests skip.
#
#   sudo_test_account.sh create | remove
#   sudo_test_account.sh run [--without-sudo-rights] [--carry PATH VARIABLE]... PROGRAM [ARGS...]
#
# run starts PROGRAM as the account, in a private folder of its own. The
# build and source trees may be closed to other accounts (a clone in a home
# folder of mode 0700), so PROGRAM and every PATH given with --carry (a file
# or a whole folder: stand-in tools, a bundle) are copied into that folder
# first; VARIABLE then names the copy in PROGRAM's environment.
#
# NAME is TINBROOK_TEST_ACCOUNT (the build sets one per build tree, so test
# runs of several trees on one machine keep out of each other's way).
set -u
account=${TINBROOK_TEST_ACCOUNT:-tinbrook-sudo-test}
account_without_rights=$account-n
# The same text stands in tst_password.cpp and e2e_xvfb.sh.
password='Kn0wn pass & "quotes" $HOME `x`'
sudoers=/etc/sudoers.d/$account

usage() {
    sed -n 's/^#   //p' "$0" >&2
    exit 2
}

make_account() {
    id "$1" >/dev/null 2>&1 || useradd --no-create-home --shell /bin/bash "$1" || return 1
    printf '%s:%s\n' "$1" "$password" | chpasswd
}

case "${1:-}" in
create)
    [ "$(id -u)" = 0 ] || exit 0
    command -v sudo >/dev/null || exit 0
    make_account "$account" && make_account "$account_without_rights" || exit 1
    printf '%s ALL=(ALL) ALL\n' "$account" > "$sudoers.new" && chmod 440 "$sudoers.new" && mv "$sudoers.new" "$sudoers"
    ;;
remove)
    [ "$(id -u)" = 0 ] || exit 0
    rm -f "$sudoers"
    status=0
    for name in "$account" "$account_without_rights"; do
        id "$name" >/dev/null 2>&1 || continue
        # A process of the account that was told to end may still be going.
        for _ in $(seq 100); do pgrep -u "$name" >/dev/null || break; sleep 0.1; done
        userdel "$name" || status=1
    done
    exit $status
    ;;
run)
    shift
    who=$account
    carry=()
    while [ $# -gt 0 ]; do
        case "$1" in
        --without-sudo-rights) who=$account_without_rights; shift ;;
        --carry) [ $# -ge 3 ] || usage; carry+=("$2" "$3"); shift 3 ;;
        *) break ;;
        esac
    done
    [ $# -ge 1 ] || usage
    [ "$(id -u)" = 0 ] && id "$who" >/dev/null 2>&1 || { echo "no test account: skipped"; exit 77; }

    # /tmp itself, not TMPDIR: the account must be able to reach the folder.
    work=$(mktemp -d /tmp/tinbrook-as-account.XXXXXX) || exit 1
    trap 'rm -rf "$work"' EXIT
    program="$work/$(basename "$1")"
    cp "$1" "$program" || exit 1
    shift
    environment=(PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen)
    mkdir "$work/carried"
    for ((i = 0; i < ${#carry[@]}; i += 2)); do
        source_path=${carry[i]}
        copy="$work/carried/$i-$(basename "$source_path")"
        cp -R "$source_path" "$copy" || exit 1
        environment+=("${carry[i + 1]}=$copy")
    done
    # The account owns its folder, as it would own a checkout of its own.
    chown -R "$who:" "$work" && chmod 700 "$work" || exit 1
    runuser -u "$who" -- env -i "${environment[@]}" "$program" "$@"
    exit $?
    ;;
*)
    usage
    ;;
esac
