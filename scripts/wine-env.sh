# Sourced by the test and run scripts: builds both trees, then starts what the Windows
# programs need (a wine prefix in the build tree, a persistent wine server, a
# virtual display) and stops all of it, by process id, when the script exits.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
WIN_BUILD=$BUILD/win
NATIVE_BUILD=$BUILD/native
ASAN_BUILD=$BUILD/asan
JOBS=${JOBS:-$(nproc)}

build_all() {
    cmake -S "$ROOT" -B "$NATIVE_BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$NATIVE_BUILD" -j "$JOBS"
    cmake -S "$ROOT" -B "$WIN_BUILD" -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" >/dev/null
    cmake --build "$WIN_BUILD" -j "$JOBS"
}

# The portable code, the simulator and their tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the fuzz targets; clang, since libFuzzer is its own.
build_asan() {
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ASAN_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DSPECTRO_SANITIZE=ON -DSPECTRO_FUZZ=ON >/dev/null
    cmake --build "$ASAN_BUILD" -j "$JOBS"
}

# Sanitizer reports end the program with a failure and say where.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

XVFB_PID=
stop_wine_env() {
    WINEPREFIX=$WINEPREFIX /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && wait "$XVFB_PID" 2>/dev/null || true
}

start_wine_env() {
    export WINEPREFIX=$WIN_BUILD/wineprefix
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export SPECTRO_NATIVE_BIN=$NATIVE_BUILD
    trap stop_wine_env EXIT
    # A display for the driver's windows; Xvfb picks a free number and reports it.
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    local display
    read -r display <"$fifo"
    rm -f "$fifo"
    export DISPLAY=:$display
    # wine's desktop process, started with the services below, must see the display.
    /usr/lib/wine/wineserver -p >/dev/null 2>&1 </dev/null &
    # Start wine's own services now, detached from any test's output: started by the
    # first test instead, they would inherit its pipes and keep CTest waiting.
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Creating wine prefix $WINEPREFIX"
        /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 </dev/null
    else
        /usr/lib/wine/wine64 wineboot >/dev/null 2>&1 </dev/null
    fi
    # Without a window manager on the virtual display, wine's managed windows take
    # about two seconds each to close; unmanaged ones close at once.
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
}
