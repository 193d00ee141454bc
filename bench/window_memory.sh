#!/usr/bin/env bash
# The viewer's peak resident memory with one file in both windows: `korimo --image FILE` under a
# virtual X server (its own settings folder), ended once the image window shows the file and has
# made its statistics, measured with /usr/bin/time -v (the maximum resident set size, the
# process's VmHWM). Prints each run and the median in MiB.
#
#   bench/window_memory.sh KORIMO FILE [RUNS]
set -euo pipefail
if [[ $# -lt 2 ]]; then
    echo "usage: bench/window_memory.sh KORIMO FILE [RUNS]" >&2
    exit 2
fi
korimo=$(realpath "$1") file=$(realpath "$2") runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

one_run() {
    xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
        korimo=$1 file=$2 out=$3
        export XDG_CONFIG_HOME=$4/config
        /usr/bin/time -v -o "$out" "$korimo" --image "$file" >/dev/null 2>&1 &
        timer=$!
        if ! timeout 60 xdotool search --sync --onlyvisible --name "^Bildfenster$" >/dev/null; then
            echo "window_memory: no image window" >&2
        fi
        sleep 3  # the picture painted, the statistics and the histogram made
        kill -TERM "$(pgrep -P "$timer")"
        wait "$timer" || true' - "$korimo" "$file" "$work/time.txt" "$work"
    sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/time.txt"
}

sizes=()
for ((i = 1; i <= runs; ++i)); do
    kib=$(one_run)
    sizes+=("$kib")
    awk -v i="$i" -v k="$kib" 'BEGIN { printf "run %d: %.1f MiB\n", i, k / 1024 }'
done
median=$(printf '%s\n' "${sizes[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
awk -v f="$(basename "$file")" -v k="$median" -v n="$runs" \
    'BEGIN { printf "peak resident memory, %s in both windows: %.1f MiB (median of %d)\n", f, k / 1024, n }'
