#pragma once

#include "editor/EditorLayout.h"
#include "editor/EditorTheme.h"
#include "ql/audio/AudioProcessorStateHolder.h"
#include "ql/style/LookAndFeel.h"
#include "ql/ui/ImageButton.h"
#include "ql/ui/MultiFilmStripSlider.h"
#include "ql/ui/ParameterButton.h"
#include "ql/ui/PresetsMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>
#include <string_view>

class NimbraAudioProcessor;

// The plug-in's window: an 1800 x 960 design canvas of pictures drawn at a scale between 0.5
// and 1.0. Film-strip knobs and image buttons are bound to the parameters; a light and a dark
// picture set can be swapped at any time; two meters follow the processor's levels every
// 33 ms; the preset bar with undo, redo and the A/B compare keys, and a small menu behind the
// logo complete it.
//
// Keys reach the host: no click leaves the keyboard focus with the editor, so the space bar
// still starts the host's transport. While the host gives the editor the focus, the usual
// shortcuts undo and redo. Message thread only.
class NimbraAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit NimbraAudioProcessorEditor (NimbraAudioProcessor& processor);
    ~NimbraAudioProcessorEditor() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    // Clicks anywhere in the editor arrive here too.
    void mouseUp (const juce::MouseEvent& event) override;

    // Switches every picture to the current theme's set and refreshes the meters.
    void applyTheme();
    void updateMeters();
    void updateInputMeter (float decibels);
    void updateOutputMeter (float decibels);

    // The meter frame for a level in decibels: 0 lights everything, 12 nothing, 4 dB a step.
    static int meterFrameFor (float decibels);

    juce::PopupMenu createEditorMenu();

    EditorTheme getTheme() const noexcept { return theme; }
    // The knob bound to a parameter of the layout table.
    ql::ui::MultiFilmStripSlider& getKnob (std::string_view parameterId);
    ql::ui::ParameterButton& getBpmSnapButton() noexcept { return bpmSnapButton; }
    ql::ui::ParameterButton& getPitchSnapButton() noexcept { return pitchSnapButton; }
    ql::ui::ParameterButton& getFreezeButton() noexcept { return freezeButton; }
    ql::ui::ImageButton& getUndoButton() noexcept { return undoButton; }
    ql::ui::ImageButton& getRedoButton() noexcept { return redoButton; }
    ql::ui::ImageButton& getCompareButton() noexcept { return compareButton; }
    ql::ui::ImageButton& getCopyButton() noexcept { return copyButton; }
    // Shows what the history and the compared sets allow now (the timer does it every 33 ms).
    void updateKeys();
    ql::ui::ImageButton& getThemeButton() noexcept { return themeButton; }
    ql::ui::PresetsMenu& getPresetBar() noexcept { return presetBar; }
    const juce::ImageComponent& getInputMeter() const noexcept { return inputMeter; }
    const juce::ImageComponent& getOutputMeter() const noexcept { return outputMeter; }
    const juce::ImageComponent& getBackground() const noexcept { return background; }

private:
    void timerCallback() override;
    void addChildren();
    void formatKnobs();
    void installActions();
    void restoreTheme();
    void restoreSize();
    void showDelayKnobFor (bool bpmSnap);
    void snapPitch (bool snap);
    void clearDelays();
    void toggleMultiThreading();
    void installKeys();
    void keepFocusFromClicks (juce::Component& component);
    void showEditorMenu();
    struct MeterShown
    {
        std::optional<EditorTheme> theme;
        int frame = -1;
    };
    void showMeterLevel (juce::ImageComponent& meter, MeterShown& shown, const EditorLayout::Meter& layout,
                         float decibels);

    ql::AudioProcessorStateHolder* const stateHolder;
    const float designHeight = static_cast<float> (EditorLayout::designHeight);
    const float designWidth = static_cast<float> (EditorLayout::designWidth);
    EditorTheme theme = EditorTheme::light;
    ql::style::LookAndFeel lookAndFeel;
    ql::ui::PresetsMenu presetBar;
    std::array<std::unique_ptr<ql::ui::MultiFilmStripSlider>, EditorLayout::knobs.size()> knobs;
    ql::ui::ParameterButton bpmSnapButton;
    ql::ui::ParameterButton pitchSnapButton;
    ql::ui::ParameterButton freezeButton;
    ql::ui::ImageButton undoButton;
    ql::ui::ImageButton redoButton;
    ql::ui::ImageButton compareButton;
    ql::ui::ImageButton copyButton;
    ql::ui::ImageButton themeButton;
    ql::ui::ImageButton logoButton;
    juce::ImageComponent inputMeter;
    juce::ImageComponent outputMeter;
    juce::ImageComponent background;
    NimbraAudioProcessor& processor;
    juce::TooltipWindow tooltipWindow;
    MeterShown inputShown;
    MeterShown outputShown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbraAudioProcessorEditor)
};
