#!/usr/bin/env bash
# Prints how a build sounds at different host block sizes and under automation, measured from
# outside: nimbra-render hosts the VST3 bundle, nimbra_measure reads the renders.
#
#   bench/measure/block-size-figures.sh [BUILD_DIR] [PLUGIN.vst3] [RENDER_TOOL]
#
# BUILD_DIR (default build/ci) provides nimbra_measure, and the render tool and bundle unless
# given. Tables:
#   1. 8 s of noise, --seed 7, Length 0.3, Delay 0.1 s, Density 64, at blocks 32 to 8192:
#      wet RMS, envelope flutter (std/mean of a 5 ms RMS envelope) and its strongest lines;
#   2. default settings at blocks 64 and 4096: the level spread;
#   3. a 1 kHz tone at -12 dBFS, Dry-Wet automated from 0.05 to 0.95 over 4 s, Output Gain
#      -48 dB, 1024-sample blocks: sidebands at 1 kHz +- k x 46.875 Hz (needs --automate);
#   4. a 440 Hz tone through grains that all read one delay, Hi-Cut Freq automated from
#      16 kHz to 300 Hz over 2 s, at 2048 and at 32-sample blocks: the largest steps.
set -euo pipefail
build=${1:-build/ci}
render=${3:-$build/tools/nimbra-render/nimbra-render}
plugin=${2:-$build/tools/nimbra-render/Nimbra.vst3}
measure=$build/bench/nimbra_measure
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() { "$render" --plugin "$plugin" "$@" >/dev/null 2>&1; }

"$measure" noise "$work/noise.wav" --seconds 8 --seed 7 --level -12
echo "1. noise, Length 0.3, Delay 0.1 s, Density 64 (analysed from 1 s to 8 s)"
for block in 32 128 512 2048 4096 8192; do
    run --in "$work/noise.wav" --out "$work/b$block.wav" --seed 7 --tail 0 --block "$block" \
        --set Length=0.3 --set Delay=0.1 --set Density=64
    printf '   block %5s: ' "$block"
    "$measure" level "$work/b$block.wav" --from 1
done

echo "2. default settings (analysed from 1 s to 8 s)"
for block in 64 4096; do
    run --in "$work/noise.wav" --out "$work/d$block.wav" --seed 7 --tail 0 --block "$block"
    printf '   block %5s: ' "$block"
    "$measure" level "$work/d$block.wav" --from 1
done

"$measure" sine "$work/tone.wav" --seconds 4 --hz 1000 --level -12
echo "3. Dry-Wet 0.05 -> 0.95 over 4 s on a 1 kHz tone, Output Gain -48 dB"
for block in 1024 32; do
    if run --in "$work/tone.wav" --out "$work/m$block.wav" --seed 7 --tail 0 --block "$block" \
        --set "Output Gain=-48" --automate "Dry-Wet=0:0.05,4:0.95"; then
        printf '   block %5s: ' "$block"
        "$measure" sidebands "$work/m$block.wav" --hz 1000 --spacing 46.875 --count 5
    else
        echo "   block $block: this render tool has no --automate"
    fi
done

"$measure" sine "$work/low.wav" --seconds 3 --hz 440 --level -12
echo "4. Hi-Cut Freq 16 kHz -> 300 Hz over 2 s on a 440 Hz tone (analysed from 0.5 s to 2.5 s)"
for block in 2048 32; do
    if run --in "$work/low.wav" --out "$work/h$block.wav" --seed 7 --tail 0 --block "$block" \
        --set Delay-Warp=0 --set Length=2 --set Delay=0.05 \
        --automate "Lo-Pass Freq=0.5:16000,2.5:300"; then
        printf '   block %5s: ' "$block"
        "$measure" steps "$work/h$block.wav" --from 0.5 --to 2.5
    else
        echo "   block $block: this render tool has no --automate"
    fi
done
