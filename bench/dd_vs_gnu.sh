#!/bin/bash
# Writes the same data with our dd (bs=4m, as a restore runs it) and with GNU
# dd (bs=4M oflag=direct) to the same target and prints the rate of each.
# The target is a loop device over a file, like a card behind a reader; where
# loop devices are not available (not root), the file itself.
#
# Usage: dd_vs_gnu.sh OUR_DD [MIB] [ROUNDS]
#   MIB     amount to write, default 1024
#   ROUNDS  runs of each, alternating; the median counts. Default 6.
#   BENCH_DIR (environment) where the target file goes, default /work
set -euo pipefail

our_dd=${1:?usage: dd_vs_gnu.sh OUR_DD [MIB] [ROUNDS]}
mib=${2:-1024}
rounds=${3:-6}
gnu_dd=/usr/bin/dd
blocks=$((mib / 4))
bytes=$((blocks * 4 * 1024 * 1024))

work=$(mktemp -d "${BENCH_DIR:-/work}/dd-bench.XXXXXX")
loop=""
cleanup() {
    if [[ -n $loop ]]; then losetup --detach "$loop"; fi
    rm -rf "$work"
}
trap cleanup EXIT

fallocate -l "$bytes" "$work/target" 2>/dev/null || truncate -s "$bytes" "$work/target"
target=$work/target
how="plain file"
if [[ $(id -u) == 0 ]]; then
    # direct-io=on passes the writes straight to the file, as a real device
    # would take them, instead of parking them in the page cache.
    if loop=$(losetup --find --show --direct-io=on "$work/target" 2>/dev/null); then
        how="loop device, direct-io on"
    elif loop=$(losetup --find --show "$work/target" 2>/dev/null); then
        how="loop device"
    fi
    [[ -n $loop ]] && target=$loop
fi

# Seconds taken by one command, the output discarded. The target is synced
# first, so that no run pays for what the one before left in a cache.
seconds() {
    local start end
    sync "$target"
    start=$(date +%s.%N)
    "$@" 2>/dev/null
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { print e - s }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A label=(
    [ours]="ours  bs=4m"
    [gnu]="gnu   bs=4M oflag=direct"
    [gnu_fsync]="gnu   bs=4M oflag=direct conv=fsync"
)
# One untimed pass first, so that no run pays for allocating the file.
"$gnu_dd" if=/dev/zero of="$target" bs=4M count="$blocks" oflag=direct conv=notrunc,fsync 2>/dev/null

run() {
    case $1 in
    ours) seconds "$our_dd" if=/dev/zero of="$target" bs=4m count="$blocks" conv=notrunc ;;
    gnu) seconds "$gnu_dd" if=/dev/zero of="$target" bs=4M count="$blocks" oflag=direct conv=notrunc ;;
    gnu_fsync) seconds "$gnu_dd" if=/dev/zero of="$target" bs=4M count="$blocks" oflag=direct conv=notrunc,fsync ;;
    esac
}

# The order turns each round: on a shared disk the run that comes first after
# a sync is often the slow one, whichever dd it is.
names=(ours gnu gnu_fsync)
declare -A times=()
for ((round = 0; round < rounds; round++)); do
    for ((i = 0; i < 3; i++)); do
        name=${names[(round + i) % 3]}
        times[$name]+="$(run "$name") "
    done
done

echo "target: $target ($how), $mib MiB per run, median of $rounds runs"
declare -A rate=()
for name in ours gnu gnu_fsync; do
    secs=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | median)
    rate[$name]=$(awk -v b="$bytes" -v s="$secs" 'BEGIN { print b / s / 1e6 }')
    printf '%-40s %8.1f MB/s  (%s s)\n' "${label[$name]}" "${rate[$name]}" "$secs"
done
printf '%-40s %8.3f\n' "ours / gnu oflag=direct" "$(awk -v a="${rate[ours]}" -v b="${rate[gnu]}" 'BEGIN { print a / b }')"
printf '%-40s %8.3f\n' "ours / gnu oflag=direct conv=fsync" "$(awk -v a="${rate[ours]}" -v b="${rate[gnu_fsync]}" 'BEGIN { print a / b }')"
