#!/bin/sh
# Job for scripts/vm-test: the simulated instrument as a kernel HID device (uvmeter-sim --uhid)
# against the link and the program itself (test_vmsim), with no udev daemon.
# Usage (on the host): scripts/vm-test tests/vm/jobs/simulator.sh BUILD/bin
bin=${1:?usage: simulator.sh BUILD/bin}
exec "$bin/test_vmsim" -o -,txt
