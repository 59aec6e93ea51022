#!/bin/sh
# Job for scripts/vm-test: the command-line tool uvmeter on the system's hidraw devices, the
# simulated instrument a kernel HID device (uvmeter-sim --uhid) sending one report a
# millisecond as the instrument does. For a single-channel and a four-band profile: list, info,
# a JSON download whose curves and summary must equal those of the same simulated pass served
# on the virtual bus, and a config set/get round trip read back by a separate run; a CSV
# download of the single channel, checked against its JSON. Then the failures: a setting the
# panel refuses (2), a second opener while a download holds the instrument (4), the instrument
# pulled out mid-download and then none attached (3), each with its one line on standard error.
# Usage (on the host): scripts/vm-test tests/vm/jobs/cli.sh BUILD/bin
set -u
bin=$(cd "${1:?usage: cli.sh BUILD/bin}" && pwd) || exit 1
samples=2000
work=/tmp/uvm-cli
mkdir -p "$work" || exit 1
cd "$work" || exit 1
failures=0
sim=

ms() {
    read -r up _ </proc/uptime
    echo "$up" | awk '{ printf "%d", $1 * 1000 }'
}

fail() {
    echo "cli: FAIL: $*"
    failures=$((failures + 1))
}

# Waits up to 10 s for the test to succeed.
wait_for() {
    i=0
    while ! eval "$1"; do
        i=$((i + 1))
        [ "$i" -lt 1000 ] || return 1
        sleep 0.01
    done
}

# Runs uvmeter with the given arguments, its standard output in $work/out and standard error in
# $work/err; sets $status and prints the time it took.
run() {
    t=$(ms)
    "$bin/uvmeter" "$@" >"$work/out" 2>"$work/err"
    status=$?
    echo "cli:   uvmeter $* -> $status in $(($(ms) - t)) ms"
}

# expect STATUS: the last run ended with STATUS, and a failure said so in exactly one line.
expect() {
    if [ "$status" -ne "$1" ]; then
        fail "exit status $status, expected $1; stderr: $(cat "$work/err")"
    elif [ "$1" -ne 0 ]; then
        [ "$(wc -l <"$work/err")" -eq 1 ] || fail "expected one line on stderr, got: $(cat "$work/err")"
        grep -q '^uvmeter: ' "$work/err" || fail "stderr line without 'uvmeter: ': $(cat "$work/err")"
        echo "cli:     $(cat "$work/err")"
    fi
}

# The simulator as a kernel HID device, driven through a fifo on descriptor 3.
start_uhid() {
    serial=$1
    shift
    rm -f "$work/sim-control"
    mkfifo "$work/sim-control"
    exec 3<>"$work/sim-control"
    "$bin/uvmeter-sim" --uhid --serial "$serial" --samples "$samples" "$@" <&3 >"$work/sim.log" 2>&1 &
    sim=$!
    wait_for "grep -qsx 'HID_UNIQ=$serial' /sys/class/hidraw/hidraw*/device/uevent" ||
        { fail "no hidraw device for serial $serial: $(cat "$work/sim.log")"; return 1; }
    node=/dev/$(basename "$(dirname "$(dirname "$(grep -lx "HID_UNIQ=$serial" /sys/class/hidraw/hidraw*/device/uevent)")")")
    wait_for "[ -c $node ]" || { fail "no $node"; return 1; }
}

stop_uhid() {
    echo quit >&3
    wait "$sim" || fail "uvmeter-sim ended with status $?: $(cat "$work/sim.log")"
    exec 3>&-
    sim=
}

# What must agree between two downloads of the same pass: all but the time and the path.
normal_json() { jq -S 'del(.downloadedAt, .instrument.path)' "$1"; }

# The same pass (profile, serial, samples) from the simulator on the virtual bus, unpaced.
reference() {
    profile=$1
    serial=$2
    mkdir -p "$work/bus"
    "$bin/uvmeter-sim" --bus "$work/bus" --profile "$profile" --serial "$serial" \
        --samples "$samples" --pacing-us 0 --no-stdin >"$work/bus.log" 2>&1 &
    bussim=$!
    wait_for "[ -e $work/bus/uvmeter-$serial.dev ]" || fail "no bus device: $(cat "$work/bus.log")"
    UVMETER_HIDBUS=$work/bus "$bin/uvmeter" download --out "$work/ref-$profile.json" 2>"$work/bus.err" ||
        fail "reference download of profile $profile: $(cat "$work/bus.err")"
    kill "$bussim"
    wait "$bussim"
}

# profile SERIAL CURVES CONFIG-SETTINGS...: one instrument of the profile, start to end.
profile() {
    p=$1
    serial=$2
    curves=$3
    shift 3
    echo "cli: profile $p, serial $serial, $samples samples"
    tp=$(ms)
    start_uhid "$serial" --profile "$p" || return
    echo "cli:   $node appeared $(($(ms) - tp)) ms after uvmeter-sim started"

    run list
    expect 0
    grep -q "^$serial  *210$p  .*$node" "$work/out" || fail "list does not show $serial on $node: $(cat "$work/out")"

    run info --format json
    expect 0
    [ "$(jq -c '[.serialNumber, .meterNumber, .profile, .path]' "$work/out")" = "[$serial,210$p,$p,\"$node\"]" ] ||
        fail "info: $(cat "$work/out")"

    run download --out "$work/pass-$p.json"
    expect 0
    jq -e --argjson n "$samples" '.curves | map(select(.quantity == "power")) |
        all(.count == $n and (.samples | length) == $n and (.samples | max) > 0)' \
        "$work/pass-$p.json" >/dev/null || fail "power curves are not $samples nonzero samples"
    got=$(jq -r '[.curves[].name] | join(",")' "$work/pass-$p.json")
    [ "$got" = "$curves" ] || fail "curves $got, expected $curves"
    [ "$p" -ne 1 ] || check_csv

    run config set "$@"
    expect 0
    cp "$work/out" "$work/set-$p"
    run config get
    expect 0
    for setting in "$@"; do
        grep -qx "$setting" "$work/out" || fail "config get after set lacks $setting: $(cat "$work/out")"
    done
    cmp -s "$work/set-$p" "$work/out" || fail "config get differs from what config set printed"
    echo "cli:   the instrument now holds: $(tr '\n' ' ' <"$work/out")"
    [ "$p" -ne 1 ] || stage_failures
    stop_uhid

    t=$(ms)
    reference "$p" "$serial"
    echo "cli:   reference downloads on the virtual bus in $(($(ms) - t)) ms"
    normal_json "$work/ref-$p.json" >"$work/ref-$p.norm"
    normal_json "$work/pass-$p.json" >"$work/pass-$p.norm"
    if cmp -s "$work/ref-$p.norm" "$work/pass-$p.norm"; then
        echo "cli:   JSON over hidraw equals the virtual bus's: $(jq -c '[.curves[] | "\(.name) \(.count)"]' "$work/pass-$p.json")"
    else
        fail "JSON over hidraw differs from the virtual bus's: $(diff "$work/ref-$p.norm" "$work/pass-$p.norm" | head -5)"
    fi
    echo "cli: profile $p done in $(($(ms) - tp)) ms"
}

# The single channel as CSV: whole mW/cm² in VAL, degrees in TEMP (the export drops a ".0"),
# the same pass as the JSON download.
check_csv() {
    run download --format csv --out "$work/pass-1.csv"
    expect 0
    jq -r '.curves[] | select(.name == "UV") | .samples[]' "$work/pass-1.json" >"$work/uv.json"
    tail -n +2 "$work/pass-1.csv" | cut -d, -f2 >"$work/uv.csv"
    jq -r '.curves[] | select(.name == "temperature") | .samples[]' "$work/pass-1.json" |
        awk '{ print $1 / 10 }' >"$work/temp.json"
    tail -n +2 "$work/pass-1.csv" | cut -d, -f3 | grep -v '^$' >"$work/temp.csv"
    if cmp -s "$work/uv.json" "$work/uv.csv" &&
        [ "$(wc -l <"$work/temp.json")" -eq "$(wc -l <"$work/temp.csv")" ] &&
        paste -d ' ' "$work/temp.json" "$work/temp.csv" | awk '$1 + 0 != $2 + 0 { bad = 1 } END { exit bad }'; then
        echo "cli:   CSV: $(wc -l <"$work/uv.csv") VAL and $(wc -l <"$work/temp.csv") TEMP rows, as in the JSON"
    else
        fail "the CSV's curves differ from the JSON's"
    fi
}

# The failures, on the single-channel instrument after its round trip.
stage_failures() {
    echo "cli: failures"
    run config set trigger-power=60
    expect 2

    # A download whose curve stalls halfway holds the instrument: a second opener is refused.
    # Then the instrument is pulled out under the stalled download.
    echo "fault power=stall" >&3
    t=$(ms)
    "$bin/uvmeter" download --out "$work/held.json" 2>"$work/held.err" &
    holder=$!
    wait_for "ls -l /proc/$holder/fd 2>/dev/null | grep -q $node" || fail "the download never opened $node"
    run info
    expect 4
    echo unplug >&3
    wait "$holder"
    status=$?
    echo "cli:   uvmeter download, pulled out mid-curve -> $status in $(($(ms) - t)) ms"
    cp "$work/held.err" "$work/err"
    expect 3
    [ ! -e "$work/held.json" ] || fail "a download that failed left its file"
    wait_for "[ ! -e $node ]" || fail "$node stayed after the instrument was pulled out"
    run download
    expect 3
    [ ! -s "$work/out" ] || fail "a failed download wrote to standard output"
}

t0=$(ms)
[ -c /dev/uhid ] || { echo "cli: FAIL: no /dev/uhid"; exit 1; }
command -v jq >/dev/null || { echo "cli: FAIL: no jq to read uvmeter's JSON (scripts/install-deps)"; exit 1; }
profile 1 2401001 UV,temperature trigger-mode=auto trigger-power=12 smoothing=60Hz
profile 6 2401006 UVA,UVB,UVC,UVV,temperature \
    bands=UVA,UVC unit=W/m2 trigger-mode=auto trigger-band=UVC trigger-power=20 language=english standard=national
[ -z "$sim" ] || stop_uhid
echo "cli: $failures failures in $(($(ms) - t0)) ms"
[ "$failures" -eq 0 ] && echo "cli: PASS"
[ "$failures" -eq 0 ]
