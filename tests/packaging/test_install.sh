#!/usr/bin/env bash
# Installs the build into a temporary prefix, plugs a simulated instrument into a virtual bus,
# starts the installed program offscreen from an unrelated folder and checks that it took the
# Chinese translation and the device table from the installed data folder and opened the
# instrument without complaint.
set -euo pipefail
build=${1:?usage: test_install.sh BUILD_DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/uvm-install.XXXXXX")
sim_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
for f in bin/uv-energy-meter bin/uvmeter-sim bin/uvmeter share/uv-energy-meter/meterno \
         share/uv-energy-meter/translations/kestrel_zh.qm share/uv-energy-meter/translations/kestrel_en.qm \
         share/applications/uv-energy-meter.desktop share/icons/hicolor/scalable/apps/uv-energy-meter.svg \
         lib/udev/rules.d/70-uv-energy-meter.rules; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

mkdir "$work/bus" "$work/elsewhere" "$work/config-home" "$work/config-dirs"
export UVMETER_HIDBUS="$work/bus"
export QT_QPA_PLATFORM=offscreen UVM_NONINTERACTIVE=1
export XDG_CONFIG_HOME="$work/config-home" XDG_CONFIG_DIRS="$work/config-dirs"
export XDG_RUNTIME_DIR="$work"

# Profile 6 on the simulated instrument: its meter number is one of the installed table's.
"$prefix/bin/uvmeter-sim" --profile 6 --pacing-us 0 --no-stdin >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do ls "$work/bus"/*.dev >/dev/null 2>&1 && break; sleep 0.1; done
ls "$work/bus"/*.dev >/dev/null

cd "$work/elsewhere"
"$prefix/bin/uv-energy-meter" >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 150); do
    grep -q "openThreadSlot" "$work/app.log" && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
sleep 0.5
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=

log="$work/app.log"
fail=0
expect() { grep -qF -- "$1" "$log" || { echo "missing in the program's output: $1"; fail=1; }; }
reject() { if grep -qF -- "$1" "$log"; then echo "unexpected in the program's output: $1"; fail=1; fi; }
expect "translation $prefix/share/uv-energy-meter/translations/kestrel_zh.qm"
expect "chineseUi true"
expect "device table $prefix/share/uv-energy-meter/meterno with 7 entries"
expect "hidDevice Open success!"
expect "openThreadSlot"
reject "Read MeterNo Fail!"
# The command-line tool, installed alike, names the instrument from the installed table.
"$prefix/bin/uvmeter" list >"$work/list.log" 2>&1 || { echo "uvmeter list failed"; cat "$work/list.log"; fail=1; }
grep -q "UVM-Q60" "$work/list.log" || { echo "uvmeter list does not name the model"; cat "$work/list.log"; fail=1; }
if [ "$fail" != 0 ]; then
    echo "--- program output"; cat "$log"
    exit 1
fi
echo "installed program: translation, device table and instrument found"
