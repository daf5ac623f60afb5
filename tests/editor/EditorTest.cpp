/*
 * Exercises the plug-in editor against a real processor by pressing its buttons, moving its knobs,
 * opening its menus and feeding mouse events through its window, then checking parameter values,
 * stored settings, processor attributes, pictures and the delay memory. The fixture holds one
 * processor and opens an editor only when a test calls open(). TearDown closes the editor, then
 * removes the theme, scale, multi-threading and mix lock settings and deletes the user preset
 * folder, so a value stored by one test cannot show up in the next. Pictures are compared by a
 * sampled pixel hash, so a theme swap can be checked frame by frame without keeping whole images.
 */
#include "editor/EditorPictures.h"
#include "editor/NimbraAudioProcessorEditor.h"
#include "parameters/ParameterIds.h"
#include "plugin/NimbraAudioProcessor.h"
#include "tests/support/MessageLoop.h"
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
    // An invalid image hashes to 0, so two missing images compare equal.
    if (!image.isValid())
        return 0;
    // The seed mixes in the size, so images of different dimensions with the same sampled pixels
    // still tend to differ; a 900 by 480 image starts from 900 * 31 + 480 = 28380.
    auto hash = static_cast<juce::uint64> (image.getWidth() * 31 + image.getHeight());
    // Only every third pixel in each direction is sampled, so a change confined to the pixels
    // between samples leaves the hash unchanged.
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            hash = hash * 131 + image.getPixelAt (x, y).getARGB();
    return hash;
}

const ql::style::LookAndFeel& lookAndFeelOf (NimbraAudioProcessorEditor& editor)
{
    // A reference dynamic_cast throws std::bad_cast if the editor's look and feel is not this
    // type, which fails the test instead of returning null.
    return dynamic_cast<const ql::style::LookAndFeel&> (editor.getLookAndFeel());
}

class EditorTest : public testing::Test
{
protected:
    // The editor is destroyed before the settings are cleared and the preset folder is deleted.
    void TearDown() override
    {
        editor.reset();
        for (const auto* key : { id::theme, id::scale, id::multiThreading, id::mixLock })
            processor.getSettings().remove (key);
        processor.getPresetLibrary().getPresetFolder (true).deleteRecursively();
    }

    float value (const char* parameterId)
    {
        // The raw value is in the parameter's own range rather than normalised, e.g. Density is
        // set and read as 20, 40 or 60.
        return processor.getValueTreeState().getRawParameterValue (parameterId)->load();
    }

    // A user preset that sets Dry-Wet and Density.
    juce::File userPreset (const juce::String& name, float dryWet, float density)
    {
        // Each preset has the .flavor extension and holds one PARAM child per parameter, each with
        // an id and a value.
        const auto file = processor.getPresetLibrary().getPresetFolder (true).getChildFile (name + ".flavor");
        // juce::String of a float writes decimal text, so 0.3f is stored as "0.3" and read back as
        // that value.
        file.replaceWithText ("<Parameters><PARAM id=\"Dry-Wet\" value=\"" + juce::String (dryWet) +
                              "\"/><PARAM id=\"Density\" value=\"" + juce::String (density) +
                              "\"/></Parameters>");
        return file;
    }

    // Plays a few blocks of sound so the delay memory holds some.
    void playSound()
    {
        // At 48 kHz with 256-sample blocks, eight blocks feed 2048 samples, about 43 ms, of
        // constant 0.5 on the first channel.
        processor.prepareToPlay (48000.0, blockSize);
        for (int block = 0; block < 8; ++block)
        {
            // The samples are written again for each block because processBlock leaves its output
            // in the same buffer.
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (0, i, 0.5f);
            processor.processBlock (buffer, midi);
        }
    }

    // One silent block, in which the audio thread carries out a clear the editor asked for.
    bool memoryIsSilentAfterABlock()
    {
        // A clear the editor requests takes effect only when a block is processed, so the check
        // runs one silent block first.
        buffer.clear();
        processor.processBlock (buffer, midi);
        const auto& memory = processor.getChain().getEngine().getMemory().getBuffer();
        // getMagnitude spans every channel, and the comparison is exact: a single nonzero sample
        // anywhere in the memory makes this false.
        return memory.getMagnitude (0, memory.getNumSamples()) == 0.0f;
    }

    // A mouse press and release through the window's peer, as the system delivers them, after
    // a drag of dragY pixels.
    void click (juce::Point<float> at, float dragY = 0.0f)
    {
        // A window has a peer only while it is on the desktop, which is why the focus test adds
        // the editor there before clicking. ASSERT_NE returns only from this helper, not from the
        // calling test.
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto source = juce::MouseInputSource::InputSourceType::mouse;
        const auto pressed = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        // The first event, with no button held, moves the pointer to the spot. Each event's time
        // is 100 later than the one before, so events always arrive in increasing time order.
        peer->handleMouseEvent (source, at, {}, 0.0f, 0.0f, time += 100);
        peer->handleMouseEvent (source, at, pressed, 0.0f, 0.0f, time += 100);
        // The drag is sent in four equal steps; a dragY of -30 moves the pointer by -7.5, -15,
        // -22.5 and -30 pixels, and the release is sent at the final point.
        if (dragY != 0.0f)
            for (int step = 1; step <= 4; ++step)
                peer->handleMouseEvent (source,
                                        at.translated (0.0f, dragY * static_cast<float> (step) / 4.0f),
                                        pressed, 0.0f, 0.0f, time += 100);
        peer->handleMouseEvent (source, at.translated (0.0f, dragY), {}, 0.0f, 0.0f, time += 100);
    }

    static juce::Point<float> centreOf (const juce::Component& component)
    {
        // The bounds are in the parent's coordinates, and click passes them to the peer unchanged.
        return component.getBounds().getCentre().toFloat();
    }

    static constexpr int blockSize = 256;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    // Carried across clicks so the timestamps keep rising for the whole test.
    juce::int64 time = 0;

    NimbraAudioProcessorEditor& open()
    {
        // make_unique builds the new editor before the assignment destroys the old one, so for a
        // moment two editors exist; the scale test resets first so only one is ever open.
        editor = std::make_unique<NimbraAudioProcessorEditor> (processor);
        return *editor;
    }

    std::vector<juce::uint64> knobFrames()
    {
        std::vector<juce::uint64> frames;
        // One fingerprint per layer of each knob, in table order, so two vectors are equal only
        // when every layer of every knob shows the same image.
        for (const auto& entry : layout::knobs)
        {
            auto& knob = editor->getKnob (entry.parameterId);
            for (int layer = 0; layer < knob.getNumLayers(); ++layer)
                frames.push_back (fingerprint (knob.getLayer (layer).getImage()));
        }
        return frames;
    }

    // Declared before the editor, so the editor is always destroyed first.
    NimbraAudioProcessor processor;
    std::unique_ptr<NimbraAudioProcessorEditor> editor;
};
} // namespace

TEST (MeterRule, LevelsLightFourDecibelsPerFrame)
{
    // Each pair is a gain and the frame it must show, with frame 0 the fullest and 12 the
    // emptiest. At -24 dB the frame is 24 / 4 = 6. At -60 dB the frame would be 15, which is held
    // at 12. Gain 0, which becomes the -100 dB floor, and NaN both give 12. Gains of 1 and 2 (0
    // and +6 dB) give 0.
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

// The default size is 900 by 480. The default accent colour is stored in the processor's
// attributes as text and is also given to the look and feel.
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

    // juce::Image equality compares the shared pixel data, not the pixels, so this passes only if
    // the editor's background was taken from the same cache entry.
    const auto light = EditorPictures::themed (EditorTheme::light, "Background_jpg");
    EXPECT_EQ (e.getBackground().getImage(), ql::ui::loadCachedImage (light.bytes, light.size));
}

TEST_F (EditorTest, StoredDarkThemeShowsFromTheFirstPaint)
{
    // The theme is stored before the editor opens, so the editor must read it while it is being
    // built.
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
    // Non-default values move these knobs off their first frames, so a theme swap has frames that
    // differ to compare.
    nimbra::test::setParameter (processor.getValueTreeState(), id::hiPassFreq, 300.0f);
    nimbra::test::setParameter (processor.getValueTreeState(), id::density, 90.0f);
    nimbra::test::setParameter (processor.getValueTreeState(), id::pan, 0.2f);
    auto& e = open();
    const auto lightFrames = knobFrames();

    // With sendNotificationSync the button's listeners run before setToggleState returns, so the
    // theme has changed by the next line.
    e.getThemeButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (e.getTheme(), EditorTheme::dark);
    EXPECT_TRUE (static_cast<bool> (processor.getSettings().getWithDefault (id::theme, false)));
    EXPECT_NE (knobFrames(), lightFrames);

    e.getThemeButton().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (e.getTheme(), EditorTheme::light);
    // Returning to light must bring back exactly the same pictures as before the swap.
    EXPECT_EQ (knobFrames(), lightFrames);
}

TEST_F (EditorTest, MetersShowTheProcessorsLevels)
{
    auto& e = open();
    // The levels are written directly, and updateMeters reads them when it redraws.
    processor.inputLevel = 1.0f;
    processor.outputLevel = 0.0f;
    e.updateMeters();
    const auto full = fingerprint (e.getInputMeter().getImage());
    // The meter picture is as tall as the meter's place in the layout table.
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
    // The switch is attached to the bpmSnap parameter, which reads 1 while it is on.
    EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (id::bpmSnap)->load(), 1.0f);

    e.getBpmSnapButton().setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (e.getKnob (id::delay).isVisible());
    EXPECT_FALSE (e.getKnob (id::delayBpm).isVisible());
}

TEST_F (EditorTest, PitchSnapMovesThePitchKnobInWholeSemitones)
{
    auto& e = open();
    auto& pitch = e.getKnob (id::pitch);
    // While pitch snap is off the knob moves in steps of 0.000001; turning it on makes the step a
    // whole semitone, so 3.4 becomes 3.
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
    // Double the 900 by 480 design size. The processor's attributes take scale 2.0, while the
    // settings hold 1.0.
    e.setSize (1800, 960);
    EXPECT_DOUBLE_EQ (static_cast<double> (processor.getSettings().getWithDefault (id::scale, 0.0)), 1.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (processor.getAttributes()[ql::StateIds::scale]), 2.0);
    EXPECT_EQ (lookAndFeelOf (e).getScale(), 2.0f);

    // A project saved without the editor's appearance leaves the open editor's menus as they are.
    juce::MemoryBlock bare;
    // An empty State element, wrapped as the host would store it, clears the processor's
    // attributes but must leave the open editor's look and feel as it is.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("State"), bare);
    processor.setStateInformation (bare.getData(), static_cast<int> (bare.getSize()));
    EXPECT_EQ (processor.getAttributes().getNumProperties(), 0);
    EXPECT_EQ (lookAndFeelOf (e).getAccentColour(), juce::Colour (0xff75fbc0));
    EXPECT_EQ (lookAndFeelOf (e).getScale(), 2.0f);

    const auto* limits = e.getConstrainer();
    ASSERT_NE (limits, nullptr);
    // The width may range from 900 to 1800 at a fixed ratio of 900 / 480 = 1.875.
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
    // The cases show the stored value is held between 0.5 and 1.0 and multiplied by 1800 to give
    // the width: 0.75 opens at 1350, 0.2 is raised to 0.5 and opens at 900, and 3.0 is lowered to
    // 1.0 and opens at 1800.
    for (const auto& c : { Case { 3.0, 1800, 1.0 }, Case { 0.2, 900, 0.5 }, Case { 0.75, 1350, 0.75 } })
    {
        // The old editor is closed before the setting changes, so each reopening reads the new
        // stored value.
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
    // Set before the menu is built so that the switch item is ticked.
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
            // Running the item's action switches multi-threading off and stores the off state in
            // the settings.
            item.action();
        }
    }
    EXPECT_FALSE (processor.multiThreading.load());
    EXPECT_FALSE (static_cast<bool> (processor.getSettings().getWithDefault (id::multiThreading, true)));

    // With an update flagged, the second line of the menu is a notice instead of a separator.
    processor.getUpdateManager().updateAvailable = true;
    const auto withUpdate = texts (e.createEditorMenu());
    EXPECT_EQ (withUpdate[1], "New Version Available!");
    processor.getUpdateManager().updateAvailable = false;
}

TEST_F (EditorTest, OpensAndClosesRepeatedly)
{
    for (int i = 0; i < 5; ++i)
    {
        auto& e = open();
        e.setSize (1800, 960);
        editor.reset();
    }
    // Closing the last editor leaves the processor with no active editor.
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

// Each gesture is one step back and forth: a knob dragged from press to release, a click, a
// typed value, a preset load and a switch of the compared sets.
TEST_F (EditorTest, UndoAndRedoTakeBackEveryKindOfGesture)
{
    // Setting Length to 0.5 only in set B means a switch of the compared sets changes Length, so
    // that gesture has a value to check. The Sparse preset gives the next button a preset to load.
    auto& e = open();
    userPreset ("Sparse", 0.3f, 5.0f);
    processor.getPresetLibrary().rescan();
    processor.getABCompare().switchSets();
    nimbra::test::setParameter (processor.getValueTreeState(), id::length, 0.5f);
    processor.getABCompare().switchSets();

    struct Gesture
    {
        const char* name;
        const char* parameterId;
        std::function<void()> make;
    };
    const Gesture gestures[] = {
        { "a knob dragged", id::density,
          [&e]
          {
              auto& knob = e.getKnob (id::density);
              // The scoped drag makes the three value changes one gesture, so one undo returns
              // Density to its value from before 20.
              const juce::Slider::ScopedDragNotification drag (knob);
              for (const auto grains : { 20.0, 40.0, 60.0 })
                  knob.setValue (grains, juce::sendNotificationSync);
          } },
        { "a click", id::pitchSnap,
          [&e] { e.getPitchSnapButton().setToggleState (true, juce::sendNotificationSync); } },
        { "a typed value", id::feedback2,
          [&e] { e.getKnob (id::feedback2).getEntryLabel().setText ("35", juce::sendNotificationSync); } },
        { "a preset load", id::dryWet, [&e] { e.getPresetBar().getNextButton().onClick(); } },
        { "a switch of the compared sets", id::length, [&e] { e.getCompareButton().onClick(); } },
    };

    for (const auto& gesture : gestures)
    {
        SCOPED_TRACE (gesture.name);
        const auto before = value (gesture.parameterId);
        gesture.make();
        const auto after = value (gesture.parameterId);
        ASSERT_NE (after, before);

        // updateKeys refreshes the undo and redo keys, whose toggle state shows whether a step is
        // available.
        e.updateKeys();
        EXPECT_TRUE (e.getUndoButton().getToggleState());
        e.getUndoButton().onClick();
        EXPECT_EQ (value (gesture.parameterId), before);
        EXPECT_TRUE (e.getRedoButton().getToggleState());
        e.getRedoButton().onClick();
        EXPECT_EQ (value (gesture.parameterId), after);
    }

    // Host automation is no gesture: undo goes past it to the last one.
    nimbra::test::setParameter (processor.getValueTreeState(), id::pan, 0.1f);
    e.getUndoButton().onClick();
    EXPECT_EQ (value (id::pan), 0.1f);
    EXPECT_EQ (value (id::length), 1.0f);
}

// The mouse never leaves the keyboard focus with the editor, so keys such as the space bar reach
// the host; while the host gives the editor the focus, the shortcuts undo and redo.
TEST_F (EditorTest, ClicksNeverKeepTheKeyboardFocusAndShortcutsWorkOnlyWithIt)
{
    auto& e = open();
    // Putting the editor on the desktop gives it the peer that click sends its events through.
    e.addToDesktop (0);
    e.setVisible (true);
    const juce::KeyPress undoKeys { 'z', juce::ModifierKeys::commandModifier, 0 };
    const juce::KeyPress redoKeys { 'z',
                                    juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier,
                                    0 };
    const juce::KeyPress space { juce::KeyPress::spaceKey };

    struct Click
    {
        const char* name;
        juce::Component* target;
        const char* parameterId;
        float dragY;
    };
    const Click clicks[] = {
        { "a switch", &e.getPitchSnapButton(), id::pitchSnap, 0.0f },
        { "Freeze", &e.getFreezeButton(), id::freeze, 0.0f },
        { "a knob, dragged", &e.getKnob (id::density), id::density, -30.0f },
        { "the panel", &e, nullptr, 0.0f },
    };
    for (const auto& c : clicks)
    {
        SCOPED_TRACE (c.name);
        // The focus is grabbed before every click, so each click has to drop it.
        e.grabKeyboardFocus();
        ASSERT_TRUE (e.hasKeyboardFocus (true));
        const auto before = c.parameterId != nullptr ? value (c.parameterId) : 0.0f;
        // The panel is clicked at a point on the editor itself; every other target is clicked at
        // its centre.
        click (c.target == &e ? juce::Point<float> (5.0f, 100.0f) : centreOf (*c.target), c.dragY);
        EXPECT_FALSE (e.hasKeyboardFocus (true));
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
        if (c.parameterId != nullptr)
        {
            EXPECT_NE (value (c.parameterId), before);
        }
    }

    const auto density = value (id::density);
    // Without the focus the undo keys are not handled and Density keeps its value.
    EXPECT_FALSE (e.keyPressed (undoKeys));
    EXPECT_EQ (value (id::density), density);

    e.grabKeyboardFocus();
    // The space bar is not handled even with the focus, so it passes on to the host.
    EXPECT_FALSE (e.keyPressed (space));
    EXPECT_TRUE (e.keyPressed (undoKeys));
    EXPECT_NE (value (id::density), density);
    EXPECT_TRUE (e.keyPressed (redoKeys));
    EXPECT_EQ (value (id::density), density);
    e.removeFromDesktop();
}

// A preset load starts from a silent delay memory; a switch of the compared sets is a change of
// settings only, and the sound in the memory plays on.
TEST_F (EditorTest, APresetLoadClearsTheDelayMemoryAndASwitchOfSetsKeepsIt)
{
    userPreset ("Any", 0.5f, 20.0f);
    // Sound is played before the editor opens, so the memory holds sound before any gesture.
    playSound();
    auto& e = open();
    // A switch of the compared sets must leave the sound in the memory, and the preset load that
    // follows must clear it.
    e.getCompareButton().onClick();
    EXPECT_FALSE (memoryIsSilentAfterABlock());
    e.getPresetBar().getNextButton().onClick();
    EXPECT_TRUE (memoryIsSilentAfterABlock());
}

// With the mix lock on, a load from the menu, the arrows or the dice leaves Dry-Wet where it
// is and takes everything else from the preset; saving still writes the current Dry-Wet.
TEST_F (EditorTest, MixLockKeepsDryWetThroughMenuArrowsAndDice)
{
    auto& e = open();
    const auto first = userPreset ("First", 0.2f, 30.0f);
    userPreset ("Second", 0.3f, 40.0f);
    nimbra::test::setParameter (processor.getValueTreeState(), id::dryWet, 0.9f);

    const auto itemNamed = [] (const juce::PopupMenu& menu, const juce::String& text)
    {
        // The true argument makes the iterator search submenus as well.
        for (juce::PopupMenu::MenuItemIterator it { menu, true }; it.next();)
            if (it.getItem().text == text)
                return it.getItem();
        // A missing item counts as a failure, but the test goes on with an empty item.
        ADD_FAILURE() << "no item " << text;
        return juce::PopupMenu::Item();
    };
    auto lock = itemNamed (e.getPresetBar().createPresetMenu(), "Mix Lock");
    EXPECT_FALSE (lock.isTicked);
    lock.action();
    EXPECT_TRUE (processor.isMixLocked());
    EXPECT_TRUE (static_cast<bool> (processor.getSettings().getWithDefault (id::mixLock, false)));
    EXPECT_TRUE (itemNamed (e.getPresetBar().createPresetMenu(), "Mix Lock").isTicked);

    auto& bar = e.getPresetBar();
    const std::pair<const char*, std::function<void()>> loads[] = {
        { "menu", [&] { itemNamed (bar.createPresetMenu(), "First").action(); } },
        { "right arrow", [&] { bar.getNextButton().onClick(); } },
        { "left arrow", [&] { bar.getPreviousButton().onClick(); } },
        { "dice", [&] { bar.getRandomButton().onClick(); } },
    };
    for (const auto& [name, load] : loads)
    {
        SCOPED_TRACE (name);
        // Density is forced to 100 before each load, so a changed Density shows the preset was
        // applied while Dry-Wet stays at 0.9.
        nimbra::test::setParameter (processor.getValueTreeState(), id::density, 100.0f);
        load();
        EXPECT_NE (value (id::density), 100.0f);
        EXPECT_FLOAT_EQ (value (id::dryWet), 0.9f);
    }

    // The save writes the current Dry-Wet of 0.9 even while the mix lock is on.
    ASSERT_TRUE (processor.getPresetLibrary().save (first));
    EXPECT_FLOAT_EQ (
        static_cast<float> (
            juce::parseXML (first)->getChildByAttribute ("id", id::dryWet)->getDoubleAttribute ("value")),
        0.9f);

    itemNamed (e.getPresetBar().createPresetMenu(), "Mix Lock").action();
    EXPECT_FALSE (processor.isMixLocked());
    // With the lock off, a load applies the preset's own Dry-Wet of 0.3.
    itemNamed (bar.createPresetMenu(), "Second").action();
    EXPECT_FLOAT_EQ (value (id::dryWet), 0.3f);
}

// Every switch and key says what it does when the mouse rests on it; the copy key names the way
// it copies, which turns with the current set.
TEST_F (EditorTest, EverySwitchAndKeyHasATooltipAndCopyNamesItsDirection)
{
    auto& e = open();
    const std::pair<const char*, juce::Button*> controls[] = {
        { "BPM snap", &e.getBpmSnapButton() }, { "Pitch snap", &e.getPitchSnapButton() },
        { "Freeze", &e.getFreezeButton() },    { "Undo", &e.getUndoButton() },
        { "Redo", &e.getRedoButton() },        { "Compare", &e.getCompareButton() },
        { "Copy", &e.getCopyButton() },
    };
    for (const auto& [name, button] : controls)
        EXPECT_TRUE (button->getTooltip().isNotEmpty()) << name;

    // The copy key's tooltip names the copy direction, and a switch of the compared sets reverses
    // it.
    EXPECT_EQ (e.getCopyButton().getTooltip(), "Copies settings A to B");
    e.getCompareButton().onClick();
    EXPECT_EQ (e.getCopyButton().getTooltip(), "Copies settings B to A");
}
