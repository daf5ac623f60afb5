#!/usr/bin/env bash
# Sets up the machine, builds Nimbra in Release, installs Nimbra.vst3 and Nimbra.lv2 into the
# user's VST3 and LV2 folders and renders the demo phrase through the installed VST3.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
root=$PWD

eval "$(scripts/setup.sh)"
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}

cmake --preset release -DNIMBRA_JUCE_DIR="$JUCE_DIR" -DNIMBRA_FONT_DIR="$FONT_DIR"
cmake --build --preset release

artefacts=$root/build/release/plugin/Nimbra_artefacts/Release
vst3_folder=$HOME/.vst3
mkdir -p "$vst3_folder"
rm -rf "$vst3_folder/Nimbra.vst3"
cp -R "$artefacts/VST3/Nimbra.vst3" "$vst3_folder/"
lv2_folder=$HOME/.lv2
mkdir -p "$lv2_folder"
rm -rf "$lv2_folder/Nimbra.lv2"
cp -R "$artefacts/LV2/Nimbra.lv2" "$lv2_folder/"

# Factory presets go to the machine-wide folder the plug-in reads them from; without write
# access there, into the user's own preset folder instead.
factory_presets=/opt/QuillfenLabs/Nimbra/Presets
if mkdir -p "$factory_presets" 2>/dev/null && [[ -w $factory_presets ]]; then
    presets_went=$factory_presets
else
    presets_went=${XDG_CONFIG_HOME:-$HOME/.config}/QuillfenLabs/Nimbra/Presets
    echo "note: $factory_presets is not writable; installing the factory presets into $presets_went"
    mkdir -p "$presets_went"
fi
cp -R "$root/resources/presets/." "$presets_went/"

demo=$root/build/release/demo/nimbra-demo.wav
mkdir -p "$(dirname "$demo")"
# Half dry, half a cloud of 24 grains around a 350 ms delay, recirculating and spread wide.
"$root/build/release/tools/nimbra-render/nimbra-render" --plugin "$vst3_folder/Nimbra.vst3" --demo --out "$demo" \
    --set Dry-Wet=0.5 --set Density=24 --set Delay=0.35 --set Delay-Warp=0.4 --set "Feedback 2=0.4" \
    --set Pitch-Spread=0.3 --set Stereo-Spread=0.6 --tail 4

echo
echo "Installed VST3:    $vst3_folder/Nimbra.vst3"
echo "Installed LV2:     $lv2_folder/Nimbra.lv2"
echo "Standalone app:    $artefacts/Standalone/Nimbra"
echo "Factory presets:   $presets_went"
echo "Demo render:       $demo"
