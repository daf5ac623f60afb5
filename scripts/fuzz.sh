#!/usr/bin/env bash
# Fuzzes one reader of untrusted bytes for as long as asked:
#
#     scripts/fuzz.sh state|preset|settings SECONDS [more libFuzzer options]
#
# Builds the "fuzz" preset first (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, juce_core only; a couple of minutes cold). The run starts from the
# seed corpus and regression inputs the build wrote, keeps what it finds new in
# build/fuzz/fuzz-work/READER and writes findings (crash-*, timeout-*, oom-*) to
# build/fuzz/fuzz-findings/READER. It runs at low priority so it never starves a build.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

usage="usage: scripts/fuzz.sh state|preset|settings SECONDS [libFuzzer options]"
reader=${1:?$usage}
seconds=${2:?$usage}
shift 2
case $reader in
    state | preset | settings) ;;
    *) echo "$usage" >&2; exit 2 ;;
esac

eval "$(scripts/setup.sh)"
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
cmake --preset fuzz -DNIMBRA_JUCE_DIR="$JUCE_DIR" >/dev/null
cmake --build --preset fuzz

# At low priority on a machine busy with builds, the sanitizer's own housekeeping (returning
# freed memory to the system, recycling its quarantine) can stall for tens of seconds, which
# libFuzzer would report as a hang of the input at hand: keep that work small and the time
# limit per input wide. The test suites assert the readers' real time bounds.
export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_release_to_os_interval_ms=-1:quarantine_size_mb=64}

work=build/fuzz/fuzz-work/$reader
findings=build/fuzz/fuzz-findings/$reader
mkdir -p "$work" "$findings"
exec nice -n 10 "build/fuzz/tests/fuzz/nimbra-fuzz-$reader" -max_total_time="$seconds" -max_len=8192 \
    -timeout=120 -malloc_limit_mb=64 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" "$@" \
    "$work" "build/fuzz/fuzz-inputs/corpus/$reader" "build/fuzz/fuzz-inputs/regressions/$reader"
