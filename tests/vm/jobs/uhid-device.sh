#!/bin/sh
# Job for scripts/vm-test: a kernel HID device made through /dev/uhid shows up as the
# instrument would: /dev/hidraw0 whose HID device reports the instrument's ids and the serial
# number, and goes away again when it is unplugged.
# Usage (on the host): scripts/vm-test tests/vm/jobs/uhid-device.sh BUILD/bin
set -u
bin=${1:?usage: uhid-device.sh BUILD/bin}
serial=VM-SN-0042

fail() {
    echo "uhid-device: FAIL: $*"
    exit 1
}

ms() {
    read -r up _ </proc/uptime
    echo "$up" | awk '{ printf "%d", $1 * 1000 }'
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

[ -c /dev/uhid ] || fail "no /dev/uhid"
[ ! -e /run/udev/control ] || fail "a udev daemon runs here"
mkfifo /tmp/uhid-control
exec 3<>/tmp/uhid-control
t0=$(ms)
"$bin/uvm-uhid-echo" --serial "$serial" <&3 >/tmp/uhid-events 2>&1 &
device=$!

wait_for '[ -c /dev/hidraw0 ]' || fail "no /dev/hidraw0 after 10 s ($(cat /tmp/uhid-events))"
echo "uhid-device: /dev/hidraw0 appeared $(($(ms) - t0)) ms after the device was made"
uevent=/sys/class/hidraw/hidraw0/device/uevent
cat "$uevent"
grep -qx 'HID_ID=0003:00002047:00000301' "$uevent" || fail "HID_ID is not the instrument's"
grep -qx "HID_UNIQ=$serial" "$uevent" || fail "HID_UNIQ is not the serial number"
grep -q '^DRIVER=hid-generic' "$uevent" || fail "hid-generic did not take the device"

t1=$(ms)
echo unplug >&3
wait_for '[ ! -e /dev/hidraw0 ]' || fail "/dev/hidraw0 stayed after the device was unplugged"
echo "uhid-device: /dev/hidraw0 left $(($(ms) - t1)) ms after unplug"
echo plug >&3
wait_for '[ -c /dev/hidraw0 ]' || fail "no /dev/hidraw0 after plugging in again"
grep -qx "HID_UNIQ=$serial" "$uevent" || fail "the device came back without its serial number"
echo quit >&3
wait "$device" || fail "uvm-uhid-echo failed: $(cat /tmp/uhid-events)"
echo "uhid-device: the device's events:"
cat /tmp/uhid-events
echo "uhid-device: PASS"
