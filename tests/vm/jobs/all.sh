#!/bin/sh
# Job for scripts/vm-test: every job of this folder in one boot of the test machine, each
# reported with its time; the status is that of the first job that failed.
# Usage (on the host): scripts/vm-test tests/vm/jobs/all.sh BUILD/bin
bin=${1:?usage: all.sh BUILD/bin}
here=$(dirname "$0")
status=0
for job in uhid-device link simulator window cli; do
    start=$(awk '{ print $1 }' /proc/uptime)
    "$here/$job.sh" "$bin"
    result=$?
    end=$(awk '{ print $1 }' /proc/uptime)
    echo "all: job $job exit status $result in $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }') s"
    [ "$status" -ne 0 ] || status=$result
done
exit "$status"
