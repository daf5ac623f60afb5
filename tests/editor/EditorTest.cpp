#include "editor/EditorPictures.h"
#include "editor/NimbraAudioProcessorEditor.h"
#include "parameters/ParameterIds.h"
#include "plugin/NimbraAudioProcessor.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

namespace
{
namespace id = ParameterIds;
namespace layout = EditorLayout;

// A content fingerprint of an image, so frames can be compared across picture swaps. Unsigned,
// so the hash wraps around instead of overflowing.
juce::uint64 fingerprint (const juce::Image& image)
{
    if (!image.isValid())
        return 0;
    auto hash = static_cast<juce::uint64> (image.getWidth() * 31 + image.getHeight());
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            hash = hash * 131 + image.getPixelAt (x, y).getARGB();
    return hash;
}

const ql::style::LookAndFeel& lookAndFeelOf (NimbraAudioProcessorEditor& editor)
{
    return dynamic_cast<const ql::style::LookAndFeel&> (editor.getLookAndFeel());
}

class EditorTest : public testing::Test
{
protected:
    void TearDown() override
    {
        editor.reset();
        for (const auto* key : { id::theme, id::scale, id::multiThreading })
            processor.getSettings().remove (key);
    }

    NimbraAudioProcessorEditor& open()
    {
        editor = std::make_unique<NimbraAudioProcessorEditor> (processor);
        return *editor;
    }

    std::vector<juce::uint64> knobFrames()
    {
        std::vector<juce::uint64> frames;
        for (const auto& entry : layout::knobs)
        {
            auto& knob = editor->getKnob (entry.parameterId);
            for (int layer = 0; layer < knob.getNumLayers(); ++layer)
                frames.push_back (fingerprint (knob.getLayer (layer).getImage()));
        }
        return frames;
    }

    NimbraAudioProcessor processor;
    std::unique_ptr<NimbraAudioProcessorEditor> editor;
};
} // namespace

TEST (MeterRule, LevelsLightFourDecibelsPerFrame)
{
    const std::pair<float, int> cases[] = {
        { 0.0f, 12 },
        { 1.0f, 0 },
        { 2.0f, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 12 },
        { juce::Decibels::decibelsToGain (-1.0f), 0 },
        { juce::Decibels::decibelsToGain (-24.0f), 6 },
        { juce::Decibels::decibelsToGain (-60.0f), 12 },
    };
    for (const auto& [level, frame] : cases)
        EXPECT_EQ (
            NimbraAudioProcessorEditor::meterFrameFor (juce::Decibels::gainToDecibels (level, -100.0f)),
            frame)
            << level;
}

TEST_F (EditorTest, FirstOpeningIsSmallLightAndShowsTheFreeDelayKnob)
{
    auto& e = open();
    EXPECT_EQ (e.getWidth(), 900);
    EXPECT_EQ (e.getHeight(), 480);
    EXPECT_EQ (e.getTheme(), EditorTheme::light);
    EXPECT_FALSE (e.getThemeButton().getToggleState());
    EXPECT_TRUE (e.getKnob (id::delay).isVisible());
    EXPECT_FALSE (e.getKnob (id::delayBpm).isVisible());
    EXPECT_EQ (processor.getAttributes()[ql::StateIds::colour].toString(), "ff75fbc0");
    EXPECT_DOUBLE_EQ (static_cast<double> (processor.getAttributes()[ql::StateIds::scale]), 1.0);
    EXPECT_EQ (lookAndFeelOf (e).getAccentColour(), juce::Colour (0xff75fbc0));
    EXPECT_EQ (lookAndFeelOf (e).getScale(), 1.0f);

    const auto light = EditorPictures::themed (EditorTheme::light, "Background_jpg");
    EXPECT_EQ (e.getBackground().getImage(), ql::ui::loadCachedImage (light.bytes, light.size));
}

TEST_F (EditorTest, StoredDarkThemeShowsFromTheFirstPaint)
{
    processor.getSettings().set (id::theme, true);
    auto& e = open();
    EXPECT_EQ (e.getTheme(), EditorTheme::dark);
    EXPECT_TRUE (e.getThemeButton().getToggleState());
    const auto dark = EditorPictures::themed (EditorTheme::dark, "Background_jpg");
    EXPECT_EQ (e.getBackground().getImage(), ql::ui::loadCachedImage (dark.bytes, dark.size));
    EXPECT_TRUE (static_cast<bool> (processor.getSettings().getWithDefault (id::theme, false)));
}

TEST_F (EditorTest, ThemeRoundTripKeepsEveryKnobOnItsFrame)
{
    nimbra::test::setParameter (processor.getValueTreeState(), id::hiPassFreq, 300.0f);
    nimbra::test::setParameter (processor.getValueTreeState(), id::density, 90.0f);
    nimbra::test::setParameter (processor.getValueTreeState(), id::pan, 0.2f);
    auto& e = open();
    const auto lightFrames = knobFrames();

    e.getThemeButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (e.getTheme(), EditorTheme::dark);
    EXPECT_TRUE (static_cast<bool> (processor.getSettings().getWithDefault (id::theme, false)));
    EXPECT_NE (knobFrames(), lightFrames);

    e.getThemeButton().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (e.getTheme(), EditorTheme::light);
    EXPECT_EQ (knobFrames(), lightFrames);
}

TEST_F (EditorTest, MetersShowTheProcessorsLevels)
{
    auto& e = open();
    processor.inputLevel = 1.0f;
    processor.outputLevel = 0.0f;
    e.updateMeters();
    const auto full = fingerprint (e.getInputMeter().getImage());
    EXPECT_EQ (e.getInputMeter().getImage().getHeight(), layout::inputMeter.bounds.height);
    EXPECT_NE (full, fingerprint (e.getOutputMeter().getImage()));

    processor.inputLevel = 0.0f;
    e.updateMeters();
    EXPECT_NE (fingerprint (e.getInputMeter().getImage()), full);
}

TEST_F (EditorTest, BpmSnapSwapsTheDelayKnobs)
{
    auto& e = open();
    e.getBpmSnapButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (e.getKnob (id::delay).isVisible());
    EXPECT_TRUE (e.getKnob (id::delayBpm).isVisible());
    EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (id::bpmSnap)->load(), 1.0f);

    e.getBpmSnapButton().setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (e.getKnob (id::delay).isVisible());
    EXPECT_FALSE (e.getKnob (id::delayBpm).isVisible());
}

TEST_F (EditorTest, PitchSnapMovesThePitchKnobInWholeSemitones)
{
    auto& e = open();
    auto& pitch = e.getKnob (id::pitch);
    EXPECT_DOUBLE_EQ (pitch.getInterval(), 0.000001);

    e.getPitchSnapButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (pitch.getInterval(), 1.0);
    EXPECT_DOUBLE_EQ (pitch.getMinimum(), -12.0);
    EXPECT_DOUBLE_EQ (pitch.getMaximum(), 12.0);
    pitch.setValue (3.4);
    EXPECT_DOUBLE_EQ (pitch.getValue(), 3.0);
}

TEST_F (EditorTest, ResizingStaysWithinLimitsAndStoresTheScale)
{
    auto& e = open();
    e.setSize (1800, 960);
    EXPECT_DOUBLE_EQ (static_cast<double> (processor.getSettings().getWithDefault (id::scale, 0.0)), 1.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (processor.getAttributes()[ql::StateIds::scale]), 2.0);
    EXPECT_EQ (lookAndFeelOf (e).getScale(), 2.0f);

    // A project saved without the editor's appearance leaves the open editor's menus as they are.
    juce::MemoryBlock bare;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("State"), bare);
    processor.setStateInformation (bare.getData(), static_cast<int> (bare.getSize()));
    EXPECT_EQ (processor.getAttributes().getNumProperties(), 0);
    EXPECT_EQ (lookAndFeelOf (e).getAccentColour(), juce::Colour (0xff75fbc0));
    EXPECT_EQ (lookAndFeelOf (e).getScale(), 2.0f);

    const auto* limits = e.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 900);
    EXPECT_EQ (limits->getMinimumHeight(), 480);
    EXPECT_EQ (limits->getMaximumWidth(), 1800);
    EXPECT_EQ (limits->getMaximumHeight(), 960);
    EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 1.875);

    struct Case
    {
        double stored;
        int width;
        double corrected;
    };
    for (const auto& c : { Case { 3.0, 1800, 1.0 }, Case { 0.2, 900, 0.5 }, Case { 0.75, 1350, 0.75 } })
    {
        editor.reset();
        processor.getSettings().set (id::scale, c.stored);
        auto& reopened = open();
        EXPECT_EQ (reopened.getWidth(), c.width) << c.stored;
        EXPECT_DOUBLE_EQ (static_cast<double> (processor.getSettings().getWithDefault (id::scale, 0.0)),
                          c.corrected);
    }
}

TEST_F (EditorTest, LogoMenuOffersVersionLinksTipsAndTheMultiThreadingSwitch)
{
    auto& e = open();
    processor.multiThreading = true;
    const auto texts = [] (const juce::PopupMenu& menu)
    {
        std::vector<std::string> lines;
        for (juce::PopupMenu::MenuItemIterator it { menu }; it.next();)
            lines.push_back (it.getItem().isSeparator ? "-" : it.getItem().text.toStdString());
        return lines;
    };

    const auto menu = e.createEditorMenu();
    const std::vector<std::string> expected { "Nimbra v1.2.2", "-", "Website",        "Discord",
                                              "Tips",          "-", "Multi-Threading" };
    EXPECT_EQ (texts (menu), expected);

    for (juce::PopupMenu::MenuItemIterator it { menu }; it.next();)
    {
        const auto& item = it.getItem();
        if (item.text == "Tips")
        {
            ASSERT_NE (item.subMenu, nullptr);
            EXPECT_EQ (item.subMenu->getNumItems(), 3);
            for (juce::PopupMenu::MenuItemIterator tip { *item.subMenu }; tip.next();)
                EXPECT_FALSE (tip.getItem().isEnabled);
        }
        if (item.text == "Multi-Threading")
        {
            EXPECT_TRUE (item.isTicked);
            item.action();
        }
    }
    EXPECT_FALSE (processor.multiThreading.load());
    EXPECT_FALSE (static_cast<bool> (processor.getSettings().getWithDefault (id::multiThreading, true)));

    processor.getUpdateManager().updateAvailable = true;
    const auto withUpdate = texts (e.createEditorMenu());
    EXPECT_EQ (withUpdate[1], "New Version Available!");
    processor.getUpdateManager().updateAvailable = false;
}

TEST_F (EditorTest, LoadingAPresetClearsTheDelayMemory)
{
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        for (int i = 0; i < 256; ++i)
            buffer.setSample (0, i, 0.5f);
        processor.processBlock (buffer, midi);
    }
    const auto& memory = processor.getChain().getEngine().getMemory().getBuffer();
    ASSERT_GT (memory.getMagnitude (0, memory.getNumSamples()), 0.0f);

    auto& e = open();
    ASSERT_TRUE (e.getPresetBar().onPresetLoaded);
    e.getPresetBar().onPresetLoaded();
    // The audio thread carries the clear action out at its next block.
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (memory.getMagnitude (0, memory.getNumSamples()), 0.0f);
}

TEST_F (EditorTest, OpensAndClosesRepeatedly)
{
    for (int i = 0; i < 5; ++i)
    {
        auto& e = open();
        e.setSize (1800, 960);
        editor.reset();
    }
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
