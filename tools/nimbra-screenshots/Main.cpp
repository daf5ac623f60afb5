// nimbra-screenshots: renders the real editor into PNG files, in both themes at the smallest
// and the largest size, with a few knobs turned, levels on the meters, the memory frozen, a step
// to undo and set B current; and once more at the smallest size with a key's tooltip showing.

#include "editor/EditorLayout.h"
#include "editor/NimbraAudioProcessorEditor.h"
#include "parameters/ParameterIds.h"
#include "plugin/NimbraAudioProcessor.h"
#include "tests/support/TestEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
namespace id = ParameterIds;

struct Setting
{
    const char* parameterId;
    float value;
};

// Away from the defaults, so the pictures show knobs in the middle of their travel.
constexpr Setting settings[] = {
    { id::density, 64.0f },     { id::length, 1.4f },        { id::pitch, 7.0f },
    { id::pitchSpread, 0.35f }, { id::stereoSpread, 0.8f },  { id::feedback1, 0.3f },
    { id::feedback2, 0.45f },   { id::pan, 0.3f },           { id::delay, 0.8f },
    { id::direction, 0.25f },   { id::delayWarp, 0.6f },     { id::dryWet, 0.55f },
    { id::hiPassFreq, 180.0f }, { id::loPassFreq, 6000.0f }, { id::preWidth, 1.4f },
    { id::inputGain, -6.0f },   { id::outputGain, 3.0f },    { id::pitchSnap, 1.0f },
    { id::freeze, 1.0f },
};

constexpr float inputLevel = 0.5f;   // about -6 dB
constexpr float outputLevel = 0.12f; // about -18 dB
// The editor's smallest and largest size.
constexpr int widths[] = { EditorLayout::designWidth / 2, EditorLayout::designWidth };

void apply (NimbraAudioProcessor& processor)
{
    for (const auto& setting : settings)
    {
        auto* parameter = processor.getValueTreeState().getParameter (setting.parameterId);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
    }
    processor.inputLevel = inputLevel;
    processor.outputLevel = outputLevel;

    // Set B current (a copy of these settings), then a step that can be undone.
    processor.getABCompare().copyToOther();
    processor.getABCompare().switchSets();
    auto* grains = processor.getValueTreeState().getParameter (id::density);
    processor.getHistory().record ([grains]
                                   { grains->setValueNotifyingHost (grains->convertTo0to1 (48.0f)); });
}

// Shows the tooltip a resting mouse would bring up over the key.
void showTooltip (juce::Component& editor, const EditorLayout::Key& key)
{
    for (auto* child : editor.getChildren())
        if (auto* tooltips = dynamic_cast<juce::TooltipWindow*> (child))
        {
            const auto scale = static_cast<float> (editor.getWidth()) / EditorLayout::designWidth;
            const auto centre = key.bounds.toRectangle().getCentre().toFloat() * scale;
            tooltips->displayTip (editor.localPointToGlobal (centre.roundToInt()), key.tooltip);
        }
}

bool writeScreenshot (const juce::File& folder, bool dark, int width, const EditorLayout::Key* tooltipKey)
{
    const auto height = width * EditorLayout::designHeight / EditorLayout::designWidth;
    NimbraAudioProcessor processor;
    processor.getSettings().set (id::theme, dark);
    processor.getSettings().set (id::scale, static_cast<double> (width) / EditorLayout::designWidth);
    apply (processor);

    NimbraAudioProcessorEditor editor { processor };
    editor.setSize (width, height);
    // The meters follow the levels on the editor's timer; show them without waiting for it.
    editor.updateMeters();
    editor.updateKeys();
    if (tooltipKey != nullptr)
        showTooltip (editor, *tooltipKey);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    const auto file = folder.getChildFile (juce::String ("Nimbra_") + (dark ? "Dark_" : "Light_") +
                                           juce::String (width) + "x" + juce::String (height) +
                                           (tooltipKey != nullptr ? "_Tooltip" : "") + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream (image, out))
        return false;
    std::cout << file.getFullPathName() << std::endl;
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    const auto folder =
        juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "screenshots");
    // The editor stores its size and theme per user; keep that away from the real settings.
    const nimbra::test::TestEnvironment privateHome;
    const juce::ScopedJuceInitialiser_GUI juce;
    folder.createDirectory();

    struct Shot
    {
        int width;
        const EditorLayout::Key* tooltip;
    };
    constexpr Shot shots[] = { { widths[0], nullptr },
                               { widths[1], nullptr },
                               { widths[0], &EditorLayout::freezeKey } };
    for (const auto dark : { false, true })
        for (const auto& shot : shots)
            if (!writeScreenshot (folder, dark, shot.width, shot.tooltip))
            {
                std::cerr << "nimbra-screenshots: cannot write into " << folder.getFullPathName()
                          << std::endl;
                return 1;
            }
    return 0;
}
