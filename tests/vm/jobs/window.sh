#!/bin/sh
# Job for scripts/vm-test: the whole program on the system's hidraw devices, the simulated
# instrument a kernel HID device, pulled out mid-download (test_vmwindow).
# Usage (on the host): scripts/vm-test tests/vm/jobs/window.sh BUILD/bin
bin=${1:?usage: window.sh BUILD/bin}
cd "$bin" || exit 1
QT_QPA_PLATFORM=offscreen exec ./test_vmwindow -o -,txt
