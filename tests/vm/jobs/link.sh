#!/bin/sh
# Job for scripts/vm-test: the link's tests of the real hidraw path (test_vmlink) against a
# kernel HID device, with no udev daemon.
# Usage (on the host): scripts/vm-test tests/vm/jobs/link.sh BUILD/bin
bin=${1:?usage: link.sh BUILD/bin}
exec "$bin/test_vmlink" -o -,txt
