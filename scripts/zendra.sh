#!/usr/bin/env bash
# Set-up, build, install and test in one place.
#   scripts/zendra.sh demo   build in Release, install the VST3 and VST modules into ~/.vst3 and
#                            ~/.vst, and render a demo WAV headless (out/demo.wav)
#   scripts/zendra.sh test   build and run every test suite (Release, then ASan + UBSan), then
#                            the concurrency suites under ThreadSanitizer; window tests run on
#                            a virtual X display (xvfb-run)
#   scripts/zendra.sh bench  build in Release and run the benchmarks
# Missing Debian packages are installed first (apt-get, through sudo when not root). A second
# run is incremental.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${ZENDRA_JOBS:-$(nproc)}"
# A sanitizer job compiling a JUCE module takes about 2 GB: size those builds by memory too.
available_kb="$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || echo 0)"
memory_jobs=$(( ${available_kb:-0} / (2 * 1024 * 1024) ))
[ "$memory_jobs" -lt 1 ] && memory_jobs=1
sanitizer_jobs="${ZENDRA_JOBS:-$(( memory_jobs < $(nproc) ? memory_jobs : $(nproc) ))}"

packages=(build-essential cmake ninja-build pkg-config ccache
          juce-modules-source juce-tools fst-dev
          libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
          libxcursor-dev libxcomposite-dev libxext-dev libgl-dev libcurl4-openssl-dev
          libgtest-dev libbenchmark-dev fonts-dejavu-core
          xvfb xauth xdotool)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure() { # dir, extra cmake args...
    local dir="$1"; shift
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$root"
    # The test targets use precompiled headers, which ccache only caches with these relaxed.
    export CCACHE_SLOPPINESS="pch_defines,time_macros"
    cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
}

build_release() {
    configure build/release -DCMAKE_BUILD_TYPE=Release
    cmake --build build/release -j "$jobs" "$@"
}

run_suites() { # dir, extra ctest args...
    local dir="$1"; shift
    # The editor suites open real windows: one virtual X server serves the whole run.
    (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --output-on-failure -j "$jobs" --timeout 900 "$@")
}

cmd="${1:-}"
case "$cmd" in
demo)
    install_packages
    build_release --target ZendraSynth_VST3 ZendraSynth_VST ZendraSynth_Standalone zendra_render
    artefacts="build/release/ZendraSynth_artefacts/Release"
    mkdir -p "$HOME/.vst3" "$HOME/.vst" out
    rm -rf "$HOME/.vst3/QELV ZendraSynth Arvend.vst3"
    cp -r "$artefacts/VST3/QELV ZendraSynth Arvend.vst3" "$HOME/.vst3/"
    if [ -f "$artefacts/VST/libQELV ZendraSynth Arvend.so" ]; then
        cp "$artefacts/VST/libQELV ZendraSynth Arvend.so" "$HOME/.vst/"
    fi
    echo "Installed into $HOME/.vst3 and $HOME/.vst"
    build/release/tools/zendra_render \
        --out out/demo.wav --length 5 \
        --notes "36@0+0.4:110,36@0.5+0.4:90,43@1+0.4:100,41@1.5+0.4:95,36@2+0.9:110,48@3+0.4:100,46@3.5+0.4:90,43@4+0.8:105"
    ;;
test)
    install_packages
    build_release
    run_suites build/release
    configure build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENDRA_SANITIZE=ON -DZENDRA_BUILD_BENCH=OFF
    cmake --build build/asan -j "$sanitizer_jobs"
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        run_suites build/asan
    # Data races and lock-order inversions: only the suites where threads meet, and only the
    # targets they need.
    configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENDRA_TSAN=ON -DZENDRA_BUILD_BENCH=OFF
    cmake --build build/tsan -j "$sanitizer_jobs" --target zendra_shell_tests zendra_host_tests
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp" \
        run_suites build/tsan -L concurrency
    ;;
bench)
    install_packages
    build_release --target zendra_bench
    build/release/bench/zendra_bench "${@:2}"
    ;;
*)
    echo "usage: scripts/zendra.sh demo|test|bench" >&2
    exit 2
    ;;
esac
