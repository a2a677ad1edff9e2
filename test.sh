#!/usr/bin/env bash
# Sets up, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer (and the threaded
# tests again with ThreadSanitizer), and runs them with CTest on a display server of its own (Xvfb).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/setup.sh"
jobs=${KM_JOBS:-$(nproc)}  # KM_JOBS limits the parallel build and test jobs on a shared machine

configure() { # build dir, sanitizers, extra options...
    local dir=$1 sanitize=$2; shift 2
    cmake -S "$root" -B "$root/build/$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DKM_SANITIZE="$sanitize" "$@" >/dev/null
}
configure test "address,undefined"
cmake --build "$root/build/test" -j "$jobs"
configure tsan "thread" -DKM_BUILD_BENCH=OFF
cmake --build "$root/build/tsan" -j "$jobs"

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
# The tests get a display server of their own, whatever DISPLAY names: one started without
# -noreset starts over whenever its last client leaves, and a test that connects during that
# restart gets no display. The server names its display once it accepts clients; a busy machine
# can take seconds.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 600); do
    grep -q '^[0-9]\+$' "$display_file" && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
done
number=$(head -n1 "$display_file")
rm -f "$display_file"
if [ -z "$number" ]; then
    echo "test.sh: Xvfb did not start, the tests that open windows cannot run" >&2
    exit 1
fi
export DISPLAY=":$number"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

status=0
ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs" || status=1
ctest --test-dir "$root/build/tsan" --output-on-failure -j "$jobs" || status=1
exit $status
