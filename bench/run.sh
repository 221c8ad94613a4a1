#!/bin/bash
# Tinbrook against what a skilled user would type by hand, in one run, as
# ratios of times (absolute times drift on a shared machine; ratios much
# less). Prints one table at the end.
#
#   dd      our dd against GNU dd with the same durability, to a file and to
#           a loop device (root only)
#   restore the whole restore through the main window (click on Restore to
#           the closing message) against the best hand-typed pipeline, for
#           .img, .zip, .gz and .7z of an image made here
#   backup  the same for the backup formats
#   watch   CPU the window spends watching a copy (itself, and the process
#           listings, sudo and kill it starts), as a share of one core
#   start   launch to the password dialog on screen, under Xvfb; peak memory
#
# Usage: bench/run.sh [BUILD_DIR]      (or: ninja -C build bench)
# Environment:
#   BENCH_DIR     where the images, archives and cards go (default: the build
#                 folder; use a real disk, not tmpfs)
#   BENCH_MIB     image size in MiB (default 512)
#   BENCH_ROUNDS  runs of each side, interleaved; the median counts (default 3)
#   BENCH_ONLY    space-separated subset of: dd restore backup watch start
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
exe_dir=$build/Tinbrook.app/Contents/MacOS
our_dd=$exe_dir/bin/dd
program=$exe_dir/tinbrook
window_run=$build/bench/tinbrook_bench_window
gnu_dd=/usr/bin/dd
mib=${BENCH_MIB:-512}
rounds=${BENCH_ROUNDS:-3}
only=${BENCH_ONLY:-dd restore backup watch start}
blocks=$((mib / 4))
bytes=$((blocks * 4 * 1024 * 1024))

needs() { [[ -x $1 ]] || { echo "missing $1: build with 'ninja -C $build bench'" >&2; exit 2; }; }
needs "$our_dd"
[[ " $only " == *" restore "* || " $only " == *" watch "* ]] && needs "$window_run"
[[ " $only " == *" start "* ]] && needs "$program"

work=$(mktemp -d "${BENCH_DIR:-$build}/tinbrook-bench.XXXXXX")
loop=""
xvfb=""
cleanup() {
    [[ -n $loop ]] && losetup --detach "$loop" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

say() { echo "[bench] $*" >&2; }
wants() { [[ " $only " == *" $1 "* ]]; }
now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Seconds one command takes, its output discarded.
seconds() {
    local start end
    start=$(now)
    "$@" >/dev/null 2>&1
    end=$(now)
    calc "$end - $start"
}

# --- the table ------------------------------------------------------------
rows=()
# row LABEL OURS REFERENCE RATIO GOAL VERDICT
row() { rows+=("$(printf '%-44s|%-20s|%-20s|%-7s|%-7s|%s' "$@")"); }
rate() { calc "$1 / $2 / 1e6"; }  # bytes seconds -> MB/s
timecell() { printf '%.2f s %5.0f MB/s' "$1" "$(rate "$2" "$1")"; }
# compare LABEL OURS_S REF_S BYTES: a row with both times, rates and the ratio.
compare() {
    local r verdict
    r=$(calc "$2 / $3")
    verdict=$(awk -v r="$r" 'BEGIN { print (r <= 1.05) ? "met" : "MISSED" }')
    row "$1" "$(timecell "$2" "$4")" "$(timecell "$3" "$4")" "$r" "<=1.05" "$verdict"
}

# Runs the named sides of a comparison in turns, the order turning each
# round (on a shared disk the first run after a quiet spell is often the
# slow one). run_side NAME leaves its seconds in $took; collected in
# times[NAME]. It runs in this shell, so it may keep other figures too.
declare -A times=()
interleave() {
    local round i n=$#
    local sides=("$@")
    for ((round = 0; round < rounds; round++)); do
        for ((i = 0; i < n; i++)); do
            local name=${sides[(round + i) % n]}
            run_side "$name"
            times[$name]+="$took "
        done
    done
}
med() { median <<<"${times[$1]}"; }

# --- dd -------------------------------------------------------------------
dd_rows() { # TARGET HOW
    local target=$1 how=$2
    run_side() {
        sync "$target"
        case $1 in
        ours) took=$(seconds "$our_dd" if=/dev/zero of="$target" bs=4m count="$blocks" conv=notrunc) ;;
        gnu) took=$(seconds "$gnu_dd" if=/dev/zero of="$target" bs=4M count="$blocks" oflag=direct conv=notrunc) ;;
        gnu_fsync) took=$(seconds "$gnu_dd" if=/dev/zero of="$target" bs=4M count="$blocks" oflag=direct conv=notrunc,fsync) ;;
        esac
    }
    times=()
    # One untimed pass, so that no run pays for allocating the target.
    "$gnu_dd" if=/dev/zero of="$target" bs=4M count="$blocks" oflag=direct conv=notrunc,fsync 2>/dev/null
    local rounds=$((rounds + 2)) # short runs: two more rounds for little time
    interleave ours gnu_fsync gnu
    compare "dd to $how vs GNU oflag=direct conv=fsync" "$(med ours)" "$(med gnu_fsync)" "$bytes"
    local r
    r=$(calc "$(med ours) / $(med gnu)")
    row "dd to $how vs GNU oflag=direct (no flush)" "$(timecell "$(med ours)" "$bytes")" \
        "$(timecell "$(med gnu)" "$bytes")" "$r" "-" "(what the flush costs)"
}

if wants dd; then
    say "dd: $mib MiB to a file"
    fallocate -l "$bytes" "$work/dd-file" 2>/dev/null || truncate -s "$bytes" "$work/dd-file"
    dd_rows "$work/dd-file" "a file"
    if [[ $(id -u) == 0 ]] && fallocate -l "$bytes" "$work/dd-loop-backing" \
        && loop=$(losetup --find --show --direct-io=on "$work/dd-loop-backing" 2>/dev/null); then
        say "dd: $mib MiB to $loop"
        dd_rows "$loop" "a loop device"
        losetup --detach "$loop"
        loop=""
    else
        row "dd to a loop device" "-" "-" "-" "-" "not run: needs root and loop devices"
    fi
    rm -f "$work/dd-file" "$work/dd-loop-backing"
fi

# --- the image and its archives -----------------------------------------
cards=$work/cards
card=$cards/dev/card1
image=$work/pi.img
make_image() {
    say "making a $mib MiB image (random, text and zero blocks) and its archives"
    # Text: C headers and documentation, as an operating system image holds.
    find /usr/include /usr/share/doc -type f \( -name '*.h' -o -name copyright -o -name '*.txt' \) -print0 2>/dev/null \
        | xargs -0 cat 2>/dev/null | head -c 64M >"$work/text" || true
    local text_mib=$(($(stat -c %s "$work/text") / 4194304))
    ((text_mib > 0)) || { echo "no text found for the image" >&2; exit 2; }
    local i
    for ((i = 0; i < blocks; i++)); do
        case $((i % 3)) in
        0) head -c 4M /dev/urandom ;;
        1) dd if="$work/text" bs=4M skip=$(((i / 3) % text_mib)) count=1 2>/dev/null ;;
        2) head -c 4M /dev/zero ;;
        esac
    done >"$image"
    rm -f "$work/text"
    (cd "$work" && zip -q pi.zip pi.img) &
    gzip -c "$image" >"$work/pi.img.gz" &
    7za a -bd -t7z "$work/pi.7z" "$image" >/dev/null
    wait
    mkdir -p "$cards/dev"
    fallocate -l $((bytes + 64 * 1024 * 1024)) "$card"
}

# The window's side: one restore, its figures as key=value lines.
window_figures() { # FILE
    TINBROOK_SIMULATED_DISKS=$cards QT_QPA_PLATFORM=offscreen "$window_run" restore card1 "$1" 2>>"$work/window.log"
}
field() { sed -n "s/^$1=//p" <<<"$2"; }

# The best hand-typed decompressor for an archive: every candidate unpacks it
# once to nowhere, and the fastest is the one the user would keep.
best_unpacker() { # ARCHIVE CANDIDATE...
    local archive=$1 best="" best_s="" c s
    shift
    for c in "$@"; do
        s=$(seconds bash -c "$c \"\$1\" | cat >/dev/null" _ "$archive")
        if [[ -z $best_s ]] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then
            best=$c
            best_s=$s
        fi
    done
    echo "$best"
}

declare -a watch_runs=()
peak_kib=0
hand_dd="$gnu_dd of=\"\$2\" bs=4M iflag=fullblock oflag=direct conv=notrunc,fsync"

restore_row() { # FORMAT FILE HAND_COMMAND_PREFIX
    local format=$1 file=$2 unpack=$3 hand checked=""
    if [[ -z $unpack ]]; then
        hand="$gnu_dd if=\"\$1\" of=\"\$2\" bs=4M oflag=direct conv=notrunc,fsync"
    else
        hand="$unpack \"\$1\" | $hand_dd"
    fi
    local bad=""
    run_side() {
        sync "$card"
        case $1 in
        window)
            local figures
            figures=$(window_figures "$file") || { bad="the window run failed (see its log)"; took=0; return; }
            if [[ $(field title "$figures") != *"is ready!"* ]]; then
                bad="window said: $(field title "$figures")"
            elif [[ -z $checked ]]; then
                cmp -s -n "$bytes" "$image" "$card" || bad="card differs from the image"
                checked=yes
            fi
            watch_runs+=("$format $(field watch_seconds "$figures") $(field watch_self_cpu "$figures") $(field watch_children_cpu "$figures") $(field ticks "$figures")")
            local kib
            kib=$(field vm_hwm_kib "$figures")
            ((kib > peak_kib)) && peak_kib=$kib
            echo "$(field seconds "$figures") to_copy=$(field to_copy "$figures") copy=$(field copy "$figures") after=$(field after_copy "$figures") noticed=$(field noticed "$figures") sync=$(field sync "$figures")" >>"$work/pieces.$format"
            took=$(field seconds "$figures")
            ;;
        hand) took=$(seconds bash -c "$hand" _ "$file" "$card") ;;
        esac
    }
    times=()
    interleave window hand
    if [[ -n $bad ]]; then
        row "restore .$format: window vs hand" "-" "-" "-" "<=1.05" "WRONG: $bad"
    else
        compare "restore .$format: window vs hand" "$(med window)" "$(med hand)" "$bytes"
    fi
    [[ -n $unpack ]] && restore_pieces "$format" "$file"
    local piece setup copy after noticed synced
    piece() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" "$work/pieces.$format" | median; }
    setup=$(piece to_copy)
    copy=$(piece copy)
    after=$(piece after)
    noticed=$(piece noticed)
    synced=$(piece sync)
    row "  window: click..copy, copy, copy..message" "$(printf '%.2f+%.2f+%.2f s' "$setup" "$copy" "$after")" \
        "${unpack:+$unpack | }dd" "$(calc "$copy / $(med hand)")" "" "(copy alone vs hand)"
    local rest
    rest=$(awk -v a="$after" -v n="$noticed" -v s="$synced" 'BEGIN { r = a - n - s; printf "%.3f", r < 0 ? 0 : r }')
    row "  copy..message: tick notices, sync, rest" \
        "$(printf '%.2f+%.2f+%.2f s' "$noticed" "$synced" "$rest")" "" \
        "$(calc "($(med window) - $noticed) / $(med hand)")" "" "(ratio if noticed at once)"
}

# The window's copy rebuilt by hand step by step, each step run in turns with
# the others: the program's unpacker into GNU dd, then into our dd, then the
# whole pipeline under sudo as the window starts it. What is left between the
# last and the window's copy is the window itself (its ticks) and the machine.
restore_pieces() { # FORMAT FILE
    local format=$1 file=$2 type
    case $format in zip) type=-tzip ;; gz) type=-tgzip ;; 7z) type=-t7z ;; esac
    local unpack="7za e -so $type \"\$1\""
    local ours_dd="$our_dd bs=4m of=\"\$2\" conv=sync"
    run_side() {
        sync "$card"
        case $1 in
        gnu_dd) took=$(seconds bash -c "$unpack | $hand_dd" _ "$file" "$card") ;;
        our_dd) took=$(seconds bash -c "$unpack | $ours_dd" _ "$file" "$card") ;;
        sudo) took=$(seconds bash -c "echo pw | { sudo -S echo && sudo $unpack | sudo $ours_dd; }" _ "$file" "$card") ;;
        esac
    }
    local saved
    saved=$(declare -p times)
    times=()
    interleave gnu_dd our_dd sudo
    local a b c
    a=$(med gnu_dd)
    b=$(med our_dd)
    c=$(med sudo)
    eval "${saved/declare -A/declare -gA}"
    row "  by hand: 7za|GNU dd, 7za|our dd, +sudo" "$(printf '%.2f %.2f %.2f s' "$a" "$b" "$c")" \
        "$(printf '%.3f %.3f' "$(calc "$b / $a")" "$(calc "$c / $b")")" "" "" "(our dd, sudo: step ratios)"
}

if wants restore || wants watch; then
    make_image
    cp "$image" "$work/pi-copy.img" # a plain source apart from the checked image
    say "restore through the window vs by hand, $rounds rounds each"
    restore_row img "$work/pi-copy.img" ""
    restore_row zip "$work/pi.zip" "$(best_unpacker "$work/pi.zip" "unzip -p" "7za e -so -tzip")"
    gz_candidates=("gzip -dc" "7za e -so -tgzip")
    command -v pigz >/dev/null && gz_candidates+=("pigz -dc")
    restore_row gz "$work/pi.img.gz" "$(best_unpacker "$work/pi.img.gz" "${gz_candidates[@]}")"
    restore_row 7z "$work/pi.7z" "7za e -so"
fi

# --- backup ---------------------------------------------------------------
# The same tools the program runs, typed by hand: GNU dd reading the card
# into the file or into the archiver. The compressing formats are slow, so
# they read smaller cards (7z at level 9 the smallest); every row shows its
# own throughput.
backup_row() { # FORMAT FILTER_INDEX EXTENSION CARD HAND_COMMAND
    local format=$1 index=$2 extension=$3 source=$4 hand=$5 bad=""
    local size
    size=$(stat -c %s "$source")
    local target=$work/backup$extension
    run_side() {
        rm -f "$target"
        sync "$source"
        case $1 in
        window)
            local figures
            if ! figures=$(TINBROOK_SIMULATED_DISKS=$cards QT_QPA_PLATFORM=offscreen \
                "$window_run" backup "$(basename "$source")" "$target" "$index" 2>>"$work/window.log"); then
                bad="the window ran no backup"
                took=0
                return
            fi
            [[ $(field title "$figures") == *Frozen* ]] || bad="window said: $(field title "$figures")"
            watch_runs+=("$format $(field watch_seconds "$figures") $(field watch_self_cpu "$figures") $(field watch_children_cpu "$figures") $(field ticks "$figures")")
            echo "$(field seconds "$figures") to_copy=$(field to_copy "$figures") copy=$(field copy "$figures") after=$(field after_copy "$figures") noticed=$(field noticed "$figures") sync=$(field sync "$figures")" >>"$work/pieces.backup-$format"
            took=$(field seconds "$figures")
            ;;
        hand) took=$(seconds bash -c "$hand" _ "$source" "$target") ;;
        esac
    }
    times=()
    # A first window run tells whether this build backs up at all.
    run_side window
    if [[ $bad == "the window ran no backup" ]]; then
        row "backup to $format: window vs hand" "pending" "pending" "-" "<=1.05" "pending: this build has no backup yet"
        return
    fi
    times[window]="$took "
    # The first run counts: compressing is too slow to throw a run away.
    interleave window hand
    rm -f "$target"
    if [[ -n $bad ]]; then
        row "backup to $format: window vs hand" "-" "-" "-" "<=1.05" "WRONG: $bad"
        return
    fi
    compare "backup to $format ($((size / 1048576)) MiB): window vs hand" "$(med window)" "$(med hand)" "$size"
    local noticed
    noticed=$(sed -n "s/.*noticed=\([^ ]*\).*/\1/p" "$work/pieces.backup-$format" | median)
    row "  copy..message: tick notices" "$(printf '%.2f s' "$noticed")" "" \
        "$(calc "($(med window) - $noticed) / $(med hand)")" "" "(ratio if noticed at once)"
}

if wants backup; then
    [[ -f $image ]] || make_image
    say "backup through the window vs by hand, $rounds rounds each"
    cp "$image" "$cards/dev/card2"
    head -c $((bytes / 2)) "$image" >"$cards/dev/card3"
    head -c $((bytes / 8)) "$image" >"$cards/dev/card4"
    hand_in="$gnu_dd if=\"\$1\" bs=4M status=none"
    backup_row IMG 1 .img "$cards/dev/card2" "$gnu_dd if=\"\$1\" of=\"\$2\" bs=4M conv=fsync status=none"
    backup_row GZip 4 .gz "$cards/dev/card3" "$hand_in | 7za a -bd -si -tgzip \"\$2\" && sync \"\$2\""
    backup_row ZIP 3 .zip "$cards/dev/card3" "$hand_in | zip -q \"\$2\" - && sync \"\$2\""
    backup_row 7z 2 .7z "$cards/dev/card4" "$hand_in | 7za a -bd -si -t7z -m0=lzma2 -mx=9 -mmt \"\$2\" && sync \"\$2\""
    rm -f "$cards/dev/card2" "$cards/dev/card3" "$cards/dev/card4"
fi

# --- the cost of watching -------------------------------------------------
if wants watch && ((${#watch_runs[@]} > 0)); then
    read -r wall self children ticks < <(printf '%s\n' "${watch_runs[@]}" \
        | awk '{ w += $2; s += $3; c += $4; t += $5 } END { print w, s, c, t }')
    share=$(calc "($self + $children) / $wall * 100")
    verdict=$(awk -v s="$share" 'BEGIN { print (s < 2) ? "met" : "MISSED" }')
    row "watching a copy: CPU share of one core" "$(printf '%.2f %%' "$share")" \
        "$(printf '%.1f s copying' "$wall")" "-" "<2 %" "$verdict"
    row "  of which the window itself" "$(printf '%.2f %% (%.2f s)' "$(calc "$self / $wall * 100")" "$self")" \
        "$(printf '%d ticks' "$ticks")" "-" "" ""
    row "  of which listings, sudo, kill" "$(printf '%.2f %% (%.2f s)' "$(calc "$children / $wall * 100")" "$children")" \
        "$(printf '%.1f ms a tick' "$(calc "$children / $ticks * 1000")")" "-" "" ""
    row "  CPU seconds per minute of copy" "$(printf '%.2f s' "$(calc "($self + $children) / $wall * 60")")" "" "-" "<1.2 s" "$verdict"

    # The pieces, each run 20 times on its own: one listing per tick, one
    # signal under sudo every second tick.
    ( trap '' USR1; exec sleep 600 ) &
    target=$!
    cpu_of() { # COMMAND... -> CPU seconds of 20 runs (the children's user + system)
        (
            for _ in $(seq 20); do "$@" >/dev/null 2>&1 || true; done
            times
        ) | awk 'NR == 2 { gsub(/[ms]/, " "); print ($1 * 60 + $2) + ($3 * 60 + $4) }'
    }
    listing=$(cpu_of /bin/bash -c "/bin/ps -ax -o pid=,args=")
    signal=$(cpu_of bash -c "echo pw | /usr/bin/sudo -Sk /bin/kill -USR1 $target")
    kill "$target"
    wait "$target" 2>/dev/null || true
    processes=$(ps -e --no-headers | wc -l)
    row "  one process listing ($processes processes)" "$(printf '%.1f ms CPU' "$(calc "$listing / 20 * 1000")")" "" "-" "" ""
    row "  one signal through sudo and kill" "$(printf '%.1f ms CPU' "$(calc "$signal / 20 * 1000")")" "" "-" "" ""
fi

# --- start-up and memory --------------------------------------------------
if wants start; then
    if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
        say "start-up to the password dialog under Xvfb, $((rounds + 4)) launches"
        mkdir -p "$cards/dev"
        exec 3>"$work/display"
        Xvfb -displayfd 3 -ac -screen 0 1280x800x24 >/dev/null 2>&1 &
        xvfb=$!
        for _ in $(seq 300); do [[ -s $work/display ]] && break; sleep 0.1; done
        export DISPLAY=:$(head -n1 "$work/display")
        startups=""
        start_kib=0
        for ((i = 0; i < rounds + 4; i++)); do
            start=$(now)
            TINBROOK_SIMULATED_DISKS=$cards "$program" >/dev/null 2>&1 &
            pid=$!
            shown=""
            for _ in $(seq 3000); do
                if xdotool search --onlyvisible --name '^Tinbrook - Admin Password$' >/dev/null 2>&1; then
                    shown=$(now)
                    break
                fi
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.005
            done
            kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
            ((kib > start_kib)) && start_kib=$kib
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            [[ -n $shown ]] && startups+="$(calc "$shown - $start") "
        done
        if [[ -n $startups ]]; then
            s=$(median <<<"$startups")
            row "start-up: launch to password dialog" "$(printf '%.3f s' "$s")" "median of $((rounds + 4))" "-" "<0.5 s" \
                "$(awk -v s="$s" 'BEGIN { print (s < 0.5) ? "met" : "MISSED" }')"
        else
            row "start-up: launch to password dialog" "-" "-" "-" "<0.5 s" "the dialog never showed"
        fi
        row "memory: peak at the password dialog" "$((start_kib / 1024)) MiB" "VmHWM" "-" "" ""
    else
        row "start-up: launch to password dialog" "-" "-" "-" "<0.5 s" "not run: needs Xvfb and xdotool"
    fi
fi
if ((peak_kib > 0)); then
    row "memory: peak of the window during a copy" "$((peak_kib / 1024)) MiB" "VmHWM" "-" "" ""
fi

# --- print ----------------------------------------------------------------
echo
echo "Tinbrook benchmark: $mib MiB, median of $rounds interleaved runs; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s|%-20s|%-20s|%-7s|%-7s|%s\n' "what" "ours" "reference" "ratio" "goal" "verdict"
printf '%s\n' "$(printf '%.0s-' {1..110})"
printf '%s\n' "${rows[@]}"
