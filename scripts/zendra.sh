#!/usr/bin/env bash
# Set-up, build, install and test in one place.
#   scripts/zendra.sh demo   build in Release, install the VST3 and VST modules into ~/.vst3 and
#                            ~/.vst, and render a demo WAV headless (out/demo.wav)
#   scripts/zendra.sh test   build and run every test suite (Release, then ASan + UBSan), then
#                            the concurrency suites under ThreadSanitizer (window tests run on
#                            a virtual X display, xvfb-run), then every fuzz target for a
#                            bounded time (ZENDRA_FUZZ_SECONDS each, default 60)
#   scripts/zendra.sh bench  build in Release and run the benchmarks
#   scripts/zendra.sh fuzz TARGET [SECONDS]
#                            build the fuzz targets (clang) and run one for SECONDS (default 600),
#                            keeping its corpus in build/fuzz/corpus/TARGET; `fuzz list` names them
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
          xvfb xauth xdotool
          clang libclang-rt-14-dev)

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

# --- fuzzing --------------------------------------------------------------------------------------
# The readers of outside input and the longest input each is given (bytes): a version-16 preset
# with a few frames, an effect preset, a movie of a few frames, small sound files and archives.
fuzz_targets=(preset_file host_state option_file data_location effect_preset movie_file sound_import archive_install)
fuzz_max_len() {
    case "$1" in
    preset_file | host_state) echo 200000 ;;
    option_file | effect_preset) echo 140000 ;;
    movie_file) echo 20000 ;;
    sound_import | archive_install) echo 65536 ;;
    data_location) echo 4096 ;;
    *) return 1 ;;
    esac
}

# Seconds one input may take before it counts as a hang. Turning a high sound into thousands of
# frames takes tens of seconds under the sanitizers.
fuzz_timeout() {
    case "$1" in
    sound_import) echo 120 ;;
    *) echo 30 ;;
    esac
}

build_fuzz() {
    configure build/fuzz -DCMAKE_BUILD_TYPE=Release -DZENDRA_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    cmake --build build/fuzz -j "$sanitizer_jobs" --target zendra_fuzz
}

# Runs one target for $2 seconds with a fixed seed; $3 = "fresh" starts from the seeds alone.
# Findings (crashes, leaks, timeouts, sanitizer reports, broken checks) fail the run and are kept
# in build/fuzz/findings/TARGET/.
run_fuzz_target() {
    local name="$1" seconds="$2" mode="${3:-keep}"
    local max_len
    max_len="$(fuzz_max_len "$name")" || { echo "no fuzz target named $name" >&2; return 2; }
    local corpus="build/fuzz/corpus/$name" home="build/fuzz/fuzz/home/$name"
    local findings="build/fuzz/findings/$name" log="build/fuzz/logs/$name.log"
    [ "$mode" = fresh ] && rm -rf "$corpus"
    rm -rf "$home"
    mkdir -p "$corpus" "$home" "$findings" build/fuzz/logs
    local dict=()
    [ -f "fuzz/dictionaries/$name.dict" ] && dict=(-dict="fuzz/dictionaries/$name.dict")
    local rc=0
    ZENDRA_FUZZ_HOME="$root/$home" \
    ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "build/fuzz/fuzz/zendra_fuzz_$name" -seed=1 -max_total_time="$seconds" -timeout="$(fuzz_timeout "$name")" \
        -rss_limit_mb=3072 -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$findings/" \
        "${dict[@]}" "$corpus" "build/fuzz/fuzz/seeds/$name" >"$log" 2>&1 || rc=$?
    local runs speed cov
    runs="$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")"
    speed="$(awk '/stat::average_exec_per_sec/ { print $2 }' "$log")"
    cov="$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)"
    printf '%-16s %s, %s executions, %s/s, %s, corpus %s inputs\n' "$name" \
        "$([ "$rc" -eq 0 ] && echo ok || echo FAILED)" "${runs:-?}" "${speed:-?}" "${cov:-?}" \
        "$(find "$corpus" -type f | wc -l)"
    if [ "$rc" -ne 0 ]; then
        tail -n 60 "$log"
        return 1
    fi
}

# Every target at once (as many at a time as there are jobs), each from its seeds alone.
run_fuzz_pass() {
    local seconds="${ZENDRA_FUZZ_SECONDS:-60}" failed=0 running=0
    mkdir -p build/fuzz/logs
    for name in "${fuzz_targets[@]}"; do
        rm -f "build/fuzz/logs/$name.rc"
        (
            rc=0
            run_fuzz_target "$name" "$seconds" fresh >"build/fuzz/logs/$name.summary" 2>&1 || rc=$?
            echo "$rc" >"build/fuzz/logs/$name.rc"
        ) &
        running=$((running + 1))
        if [ "$running" -ge "$jobs" ]; then
            wait -n || true
            running=$((running - 1))
        fi
    done
    wait
    for name in "${fuzz_targets[@]}"; do
        cat "build/fuzz/logs/$name.summary"
        [ "$(cat "build/fuzz/logs/$name.rc" 2>/dev/null || echo 1)" = 0 ] || failed=1
    done
    [ "$failed" -eq 0 ] || { echo "fuzzing found a fault (inputs in build/fuzz/findings/)" >&2; return 1; }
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
    # Coverage-guided fuzzing of every reader of outside input, a bounded pass.
    build_fuzz
    run_fuzz_pass
    ;;
fuzz)
    install_packages
    if [ "${2:-}" = list ] || [ -z "${2:-}" ]; then
        printf '%s\n' "${fuzz_targets[@]}"
        [ -n "${2:-}" ] && exit 0
        echo "usage: scripts/zendra.sh fuzz TARGET [SECONDS]" >&2
        exit 2
    fi
    fuzz_max_len "$2" >/dev/null || { echo "no fuzz target named $2 (scripts/zendra.sh fuzz list)" >&2; exit 2; }
    build_fuzz
    run_fuzz_target "$2" "${3:-600}"
    ;;
bench)
    install_packages
    build_release --target zendra_bench
    build/release/bench/zendra_bench "${@:2}"
    ;;
*)
    echo "usage: scripts/zendra.sh demo|test|bench|fuzz TARGET [SECONDS]" >&2
    exit 2
    ;;
esac
