#!/usr/bin/env bash
# Sets up the machine, builds Nimbra with its tests and runs them: the unit and host-level
# suites under CTest, the fuzz replay of the untrusted-input readers, then pluginval at
# strictness 10 on the built VST3 when ../shared holds it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
root=$PWD

eval "$(scripts/setup.sh)"
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}

cmake --preset ci -DNIMBRA_JUCE_DIR="$JUCE_DIR" -DNIMBRA_FONT_DIR="$FONT_DIR"
cmake --build --preset ci

# The suites give themselves a private HOME; the display is for the GUI code they open.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset ci --timeout 600 -j 2

# The readers of untrusted bytes (states, presets, settings): their fuzz targets replay the seed
# corpus and the regression inputs under AddressSanitizer and UndefinedBehaviorSanitizer. This
# build compiles juce_core and the reader only.
cmake --preset fuzz -DNIMBRA_JUCE_DIR="$JUCE_DIR"
cmake --build --preset fuzz
ctest --preset fuzz --timeout 600

bundle=$root/build/ci/plugin/Nimbra_artefacts/Release/VST3/Nimbra.vst3
pluginval_build=$root/../shared/pluginval/build.sh
if [[ -f $pluginval_build ]]; then
    # A host needs none of our patches to the plug-in side of the framework; every clone builds it
    # against the tree as fetched, in one shared place.
    pluginval=$(bash "$pluginval_build" "$JUCE_FETCHED_DIR")
    # pluginval creates instances, which write their per-user settings: keep them off the real HOME.
    scratch_home=$(mktemp -d)
    trap 'rm -rf "$scratch_home"' EXIT
    echo "pluginval: strictness 10 on $bundle"
    HOME=$scratch_home XDG_CONFIG_HOME=$scratch_home/.config \
        xvfb-run -a -s "-screen 0 1920x1080x24" "$pluginval" --strictness-level 10 --timeout-ms 120000 \
        --validate "$bundle"
else
    echo "pluginval: skipped (no ../shared/pluginval beside this clone)"
fi
