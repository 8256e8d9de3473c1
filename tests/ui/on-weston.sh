#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test on a weston of its own (headless, on a private socket and runtime folder) through Qt's Wayland
# platform. Exits 77, which CTest counts as skipped, when weston or Qt's Wayland platform is not installed.
set -u
test_program=$1
shift
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
if ! command -v weston >/dev/null 2>&1 || ! ls "$plugins"/platforms/libqwayland-*.so >/dev/null 2>&1; then
    echo "weston or qt6-wayland is not installed: skipped"
    exit 77
fi
runtime=$(mktemp -d)
chmod 700 "$runtime"
socket=kaimonocho-test-$$
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
    --width=1280 --height=1024 --log="$runtime/weston.log" &
weston_pid=$!
cleanup() {
    kill "$weston_pid" 2>/dev/null
    wait "$weston_pid" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT
tries=0
while [ ! -S "$runtime/$socket" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$weston_pid" 2>/dev/null; then
        echo "weston did not start:"
        cat "$runtime/weston.log"
        exit 1
    fi
    sleep 0.1
done
# Under the sanitizers: Qt's EGL buffer integration (Mesa), which the screens never draw with, is unloaded at exit
# and leaves a buffer LeakSanitizer cannot name. The screens draw into shared memory either way.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none
fi
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$test_program" "$@"
status=$?
if [ "$status" -ne 0 ]; then
    echo "weston's log:"
    cat "$runtime/weston.log"
fi
exit "$status"
