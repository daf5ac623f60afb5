/*
 * Builds the plug-in window and keeps it in step with the processor. The constructor creates every
 * knob and button with light-set pictures, wires their actions, then restores the stored theme and
 * scale, and starts a timer. resized stores the scale derived from the width and passes it to
 * every child. applyTheme swaps all pictures when the theme changes. Each timer tick recuts the
 * meter strips and refreshes the undo, redo and compare keys. Clicks are kept from taking the
 * keyboard focus, and keyPressed handles the undo and redo shortcuts only while the editor holds
 * it.
 */
#include "editor/NimbraAudioProcessorEditor.h"

#include "NimbraIdentity.h"
#include "editor/EditorPictures.h"
#include "parameters/NoteDivisions.h"
#include "plugin/NimbraAudioProcessor.h"

namespace
{
namespace layout = EditorLayout;
namespace id = ParameterIds;

// 33 ms gives about 30 refreshes a second.
constexpr int meterRefreshMs = 33;
constexpr float minScale = 0.5f;
constexpr float defaultScale = 0.5f;
constexpr float minusInfinityDb = -100.0f;
constexpr float meterRangeDb = 48.0f;
// 48 dB spread over frames 0 to 12 makes 4 dB a frame.
constexpr int lastMeterFrame = 12;
constexpr double pitchSnapInterval = 1.0;
constexpr double pitchFreeInterval = 0.000001;
// The look-and-feel and saved attributes get twice the editor scale: at scale 0.5 the menus draw
// at 1.0.
constexpr double attributeScaleFactor = 2.0;
const juce::Colour accentColour { 0xff75fbc0 };

// Dereferenced in a constant expression, so a snap button missing from the layout table fails to
// compile.
constexpr const auto& bpmSnapLayout = *layout::findSnapButton (id::bpmSnap);
constexpr const auto& pitchSnapLayout = *layout::findSnapButton (id::pitchSnap);

std::unique_ptr<juce::Drawable> drawableNamed (const char* resourceName)
{
    const auto data = EditorPictures::named (resourceName);
    return juce::Drawable::createFromImageData (data.bytes, static_cast<size_t> (data.size));
}

// A switch's or key's picture in the light set, where the editor starts.
template <typename Control>
ql::ui::FilmStrip lightPicture (const Control& control, bool on)
{
    return EditorPictures::picture (
        EditorPictures::themed (EditorTheme::light, EditorPictures::switchName (control.stem, on)),
        control.bounds);
}

// Fetches both the off and the on picture of a switch or key for the given theme and hands them to
// the button together.
template <typename Control>
void showThemedPictures (ql::ui::ImageButton& button, const Control& control, EditorTheme theme)
{
    const auto off = EditorPictures::themed (theme, EditorPictures::switchName (control.stem, false));
    const auto on = EditorPictures::themed (theme, EditorPictures::switchName (control.stem, true));
    button.setImages (off.bytes, off.size, on.bytes, on.size);
}

ql::ui::FilmStrip plainPicture (const char* resourceName, const layout::Box& box)
{
    return EditorPictures::picture (EditorPictures::named (resourceName), box);
}

// One slider per layout entry, in table order, so knobs[i] always belongs to layout::knobs[i];
// getKnob, formatKnobs and applyTheme rely on this.
std::array<std::unique_ptr<ql::ui::MultiFilmStripSlider>, layout::knobs.size()>
makeKnobs (juce::AudioProcessorValueTreeState& parameters)
{
    std::array<std::unique_ptr<ql::ui::MultiFilmStripSlider>, layout::knobs.size()> made;
    for (size_t i = 0; i < made.size(); ++i)
        made[i] = std::make_unique<ql::ui::MultiFilmStripSlider> (
            parameters, layout::knobs[i].parameterId,
            EditorPictures::knobStrips (EditorTheme::light, layout::knobs[i]));
    return made;
}

juce::Rectangle<int> scaled (const layout::Box& box, float scale)
{
    return ql::ui::scaleDesignBounds (box.toRectangle(), scale);
}
} // namespace

// Members are built in their declaration order, so stateHolder, presetBar and the knobs exist
// before processor is bound; the click lambdas read processor only later. A tooltip delay of 0 ms
// shows tips at once.
NimbraAudioProcessorEditor::NimbraAudioProcessorEditor (NimbraAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , stateHolder (&owner)
    , presetBar (owner.getPresetLibrary(), drawableNamed ("left_svg"), drawableNamed ("random_svg"),
                 drawableNamed ("right_svg"))
    , knobs (makeKnobs (owner.getValueTreeState()))
    , bpmSnapButton (owner.getValueTreeState(), bpmSnapLayout.parameterId,
                     lightPicture (bpmSnapLayout, false), lightPicture (bpmSnapLayout, true))
    , pitchSnapButton (owner.getValueTreeState(), pitchSnapLayout.parameterId,
                       lightPicture (pitchSnapLayout, false), lightPicture (pitchSnapLayout, true))
    , freezeButton (owner.getValueTreeState(), id::freeze, lightPicture (layout::freezeKey, false),
                    lightPicture (layout::freezeKey, true))
    , undoButton (lightPicture (layout::undoKey, false), lightPicture (layout::undoKey, true), false)
    , redoButton (lightPicture (layout::redoKey, false), lightPicture (layout::redoKey, true), false)
    , compareButton (lightPicture (layout::compareKey, false), lightPicture (layout::compareKey, true), false)
    , copyButton (lightPicture (layout::copyKey, false), lightPicture (layout::copyKey, true), false)
    , themeButton (plainPicture ("LightMode_png", layout::themeButton),
                   plainPicture ("DarkMode_png", layout::themeButton), false)
    , logoButton (plainPicture ("QL_LOGO_PURP_SHADOW_NIMBRA_png", layout::logoButton),
                  plainPicture ("QL_LOGO_PURP_SHADOW_NIMBRA_png", layout::logoButton), false)
    , processor (owner)
    , tooltipWindow (this, 0)
{
    // Set before any child is added, so the children draw with it from the start.
    setLookAndFeel (&lookAndFeel);
    // The saved state carries the accent as it always has; the look-and-feel is told directly.
    lookAndFeel.setAccentColour (accentColour);
    stateHolder->getAttributes().setProperty (ql::StateIds::colour, accentColour.toString(), nullptr);

    addChildren();
    formatKnobs();
    bpmSnapButton.setTooltip (bpmSnapLayout.tooltip);
    pitchSnapButton.setTooltip (pitchSnapLayout.tooltip);
    freezeButton.setTooltip (layout::freezeKey.tooltip);
    logoButton.setClickingTogglesState (false);
    logoButton.onClick = [this] { showEditorMenu(); };
    installActions();
    // Shows the delay knob matching the parameter's current value: nonzero means synced to the
    // tempo.
    showDelayKnobFor (stateHolder->getValueTreeState().getRawParameterValue (id::bpmSnap)->load() != 0.0f);

    // Alpha 0 hides the combo box's own background, outline and arrow.
    presetBar.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    presetBar.setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
    presetBar.setColour (juce::ComboBox::focusedOutlineColourId, juce::Colour (0x00000000));
    presetBar.setColour (juce::ComboBox::arrowColourId, juce::Colour (0x00ffffff));
    // A preset load clears the delay memory.
    presetBar.onPresetLoaded = [this] { clearDelays(); };
    presetBar.addMenuItems = [safeThis = juce::Component::SafePointer (this)] (juce::PopupMenu& menu)
    {
        // The tick shows the mix lock as it stands when the menu is built; the click checks that
        // the editor still exists before toggling.
        menu.addItem ("Mix Lock", true, safeThis->processor.isMixLocked(),
                      [safeThis]
                      {
                          if (safeThis != nullptr)
                              safeThis->processor.setMixLocked (!safeThis->processor.isMixLocked());
                      });
    };
    installKeys();

    // Comes after the knobs and buttons exist, since a stored dark theme replaces their pictures.
    restoreTheme();
    // Added after addChildren, so the bar lies in front of the background.
    addAndMakeVisible (presetBar);
    setWantsKeyboardFocus (true);
    // Runs after every child, the preset bar included, has been added, because it walks only the
    // current children.
    keepFocusFromClicks (*this);
    // Makes clicks on any child reach mouseUp as well.
    addMouseListener (this, true);
    // Last: setSize triggers resized, which needs every child in place and writes the scale back
    // to the settings.
    restoreSize();
    startTimer (meterRefreshMs);
}

NimbraAudioProcessorEditor::~NimbraAudioProcessorEditor()
{
    // Stops the timer first so no tick runs during teardown. It then undoes the listener added in
    // installKeys, and clears the look-and-feel before that member is destroyed.
    stopTimer();
    processor.getPresetLibrary().removeListener (&processor.getHistory());
    setLookAndFeel (nullptr);
}

void NimbraAudioProcessorEditor::addChildren()
{
    // Background first so it lies behind everything; the pictures let clicks through to the
    // controls.
    for (auto* picture : { &background, &inputMeter, &outputMeter })
    {
        picture->setImagePlacement (juce::RectanglePlacement::centred);
        picture->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (picture);
    }
    for (auto& knob : knobs)
        knob->addToParent (*this);
    for (auto* button : std::initializer_list<ql::ui::ImageButton*> {
             &bpmSnapButton, &pitchSnapButton, &freezeButton, &undoButton, &redoButton, &compareButton,
             &copyButton, &themeButton, &logoButton })
        button->addToParent (*this);
}

// Undo and redo take back what the user did in the editor: each gesture a step, and a preset
// load or a switch of the compared sets one step each. The compare keys switch between the
// sets and copy the current one over the other.
void NimbraAudioProcessorEditor::installKeys()
{
    // The keys act as momentary buttons; their lit state comes only from updateKeys.
    for (auto* key : { &undoButton, &redoButton, &compareButton, &copyButton })
        key->setClickingTogglesState (false);
    undoButton.setTooltip (layout::undoKey.tooltip);
    redoButton.setTooltip (layout::redoKey.tooltip);
    compareButton.setTooltip (layout::compareKey.tooltip);

    auto& history = processor.getHistory();
    // Lets the history see preset loads; the destructor removes it.
    processor.getPresetLibrary().addListener (&history);
    undoButton.onClick = [this]
    {
        processor.getHistory().undo();
        updateKeys();
    };
    redoButton.onClick = [this]
    {
        processor.getHistory().redo();
        updateKeys();
    };
    compareButton.onClick = [this]
    {
        // Recording the switch lets the history take it back as one step.
        processor.getHistory().record ([this] { processor.getABCompare().switchSets(); });
        updateKeys();
    };
    // Copying is not recorded in the history.
    copyButton.onClick = [this] { processor.getABCompare().copyToOther(); };
    updateKeys();
}

void NimbraAudioProcessorEditor::updateKeys()
{
    const auto& history = processor.getHistory();
    // Each key is both lit and clickable only while its step exists.
    for (const auto& [key, available] :
         { std::pair { &undoButton, history.canUndo() }, std::pair { &redoButton, history.canRedo() } })
    {
        key->showToggleState (available);
        key->setEnabled (available);
    }

    // Both compare keys light while set B is current, and the copy tooltip names the direction.
    const auto setB = processor.getABCompare().getCurrent() == ql::ABCompare::Slot::b;
    compareButton.showToggleState (setB);
    copyButton.showToggleState (setB);
    copyButton.setTooltip (setB ? "Copies settings B to A" : "Copies settings A to B");
}

// Nothing in the editor takes the keyboard focus when clicked: keys go on reaching the host.
// A text field that opens for typing takes it itself, and gives it back when it closes.
void NimbraAudioProcessorEditor::keepFocusFromClicks (juce::Component& component)
{
    component.setMouseClickGrabsKeyboardFocus (false);
    if (dynamic_cast<juce::Button*> (&component) != nullptr)
        component.setWantsKeyboardFocus (false);
    // Children added after this call keep their defaults.
    for (auto* child : component.getChildren())
        keepFocusFromClicks (*child);
}

// A click leaves the focus with nobody, except with a text field opened for typing.
void NimbraAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Only focus inside this editor is dropped, and a TextEditor keeps it while typing.
    if (focused != nullptr && (focused == this || isParentOf (focused)) &&
        dynamic_cast<juce::TextEditor*> (focused) == nullptr)
        focused->giveAwayKeyboardFocus();
}

// Only while the editor has the focus: otherwise the keys are the host's.
bool NimbraAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // Returning false passes the key on to the host.
    if (!hasKeyboardFocus (true) || !modifiers.isCommandDown())
        return false;

    // Upper-casing makes the shortcuts ignore letter case. Command+Z undoes, while Command+Shift+Z
    // or Command+Y redoes.
    const auto letter =
        juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode()));
    auto& history = processor.getHistory();
    if (letter == 'Z' && !modifiers.isShiftDown())
        history.undo();
    else if (letter == 'Z' || letter == 'Y')
        history.redo();
    else
        return false;
    // Refreshes the keys at once rather than on the next tick.
    updateKeys();
    return true;
}

ql::ui::MultiFilmStripSlider& NimbraAudioProcessorEditor::getKnob (std::string_view parameterId)
{
    const auto* knob = layout::findKnob (parameterId);
    jassert (knob != nullptr);
    // The index comes from the pointer's offset into the layout table. An unknown id only asserts
    // in debug builds.
    return *knobs[static_cast<size_t> (knob - layout::knobs.data())];
}

void NimbraAudioProcessorEditor::formatKnobs()
{
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& knob = layout::knobs[i];
        // Other styles keep the slider's default style.
        if (knob.style == layout::Style::linear)
            knobs[i]->setSliderStyle (juce::Slider::LinearVertical);
        // A note-division badge shows one text per table entry; any other badge shows the number
        // with its suffix, decimals and multiplier.
        if (knob.badge.noteDivision)
        {
            juce::StringArray divisions;
            for (const auto& division : NoteDivisions::table)
                divisions.add (division.text);
            knobs[i]->showValueTexts (divisions);
        }
        else
        {
            knobs[i]->setDisplayFormat (knob.badge.suffix, knob.badge.decimals, knob.badge.multiplier);
        }
    }
}

void NimbraAudioProcessorEditor::installActions()
{
    themeButton.setOnToggle (
        [this]
        {
            // The stored setting is true for dark, which restoreTheme reads back.
            theme = themeButton.getToggleState() ? EditorTheme::dark : EditorTheme::light;
            stateHolder->getSettings().set (id::theme, theme == EditorTheme::dark);
            applyTheme();
        },
        false);
    pitchSnapButton.setOnToggle ([this] { snapPitch (pitchSnapButton.getToggleState()); }, true);
    bpmSnapButton.setOnToggle ([this] { showDelayKnobFor (bpmSnapButton.getToggleState()); }, false);
}

void NimbraAudioProcessorEditor::showDelayKnobFor (bool bpmSnap)
{
    // Exactly one of the two delay knobs is visible at a time.
    getKnob (id::delayBpm).setVisible (bpmSnap);
    getKnob (id::delay).setVisible (!bpmSnap);
}

// Whole semitones when snapped; otherwise fine enough to be continuous.
void NimbraAudioProcessorEditor::snapPitch (bool snap)
{
    auto& pitch = getKnob (id::pitch);
    // Only the step changes. std::max keeps the maximum at or above the minimum, and snapping
    // gives steps of 1.0.
    pitch.setRange (pitch.getMinimum(), std::max (pitch.getMaximum(), pitch.getMinimum()),
                    snap ? pitchSnapInterval : pitchFreeInterval);
}

void NimbraAudioProcessorEditor::clearDelays()
{
    processor.clearDelays();
}

void NimbraAudioProcessorEditor::toggleMultiThreading()
{
    const auto enabled = processor.multiThreading.load (std::memory_order_relaxed);
    stateHolder->getSettings().set (id::multiThreading, !enabled);
    processor.multiThreading.store (!enabled, std::memory_order_relaxed);
}

// A dark theme stored for this user shows from the first paint.
void NimbraAudioProcessorEditor::restoreTheme()
{
    // A missing setting defaults to 0, which means light. The light branch sets only the
    // background, since the controls were built with light pictures.
    if (static_cast<bool> (stateHolder->getSettings().getWithDefault (id::theme, 0)))
    {
        theme = EditorTheme::dark;
        applyTheme();
        // Synchronous, so the button's state matches the theme before the first paint.
        themeButton.setToggleState (true, juce::sendNotificationSync);
        return;
    }
    const auto picture = EditorPictures::themed (EditorTheme::light, "Background_jpg");
    background.setImage (ql::ui::loadCachedImage (picture.bytes, picture.size));
}

// A stored scale outside the limits is brought into them, and the corrected one is stored.
void NimbraAudioProcessorEditor::restoreSize()
{
    const auto scale = static_cast<float> (static_cast<double> (
        stateHolder->getSettings().getWithDefault (id::scale, static_cast<double> (defaultScale))));
    // The default scale of 0.5 opens the window at half the design size.
    setSize (static_cast<int> (scale * designWidth), static_cast<int> (scale * designHeight));
    setResizable (true, true);
    setResizeLimits (static_cast<int> (designWidth * minScale), static_cast<int> (designHeight * minScale),
                     static_cast<int> (designWidth), static_cast<int> (designHeight));
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio (static_cast<double> (designWidth / designHeight));
}

void NimbraAudioProcessorEditor::resized()
{
    // The scale follows the width alone: 900 on an 1800-wide design gives 0.5, stored as is, and
    // 1.0 for the menus.
    const auto scale = static_cast<float> (getWidth()) / designWidth;
    const auto menuScale = attributeScaleFactor * static_cast<double> (scale);
    stateHolder->getSettings().set (id::scale, static_cast<double> (scale));
    stateHolder->getAttributes().setProperty (ql::StateIds::scale, menuScale, nullptr);
    lookAndFeel.setScale (static_cast<float> (menuScale));

    logoButton.setScale (scale);
    for (auto& knob : knobs)
        knob->setScale (scale);
    for (auto* button : { &bpmSnapButton, &pitchSnapButton, &freezeButton })
        button->setScale (scale);
    for (auto* key : { &undoButton, &redoButton, &compareButton, &copyButton })
        key->setScale (scale);
    themeButton.setScale (scale);

    // The preset bar scales its design rectangle itself. The meters get scaled boxes, and the
    // background fills the editor.
    auto barBounds = layout::presetBar.toRectangle();
    presetBar.setBoundsScaled (barBounds, scale);
    inputMeter.setBounds (scaled (layout::inputMeter.bounds, scale));
    outputMeter.setBounds (scaled (layout::outputMeter.bounds, scale));
    background.setBounds (getLocalBounds());
}

void NimbraAudioProcessorEditor::applyTheme()
{
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setFilmStrips (EditorPictures::knobStrips (theme, layout::knobs[i]));

    showThemedPictures (bpmSnapButton, bpmSnapLayout, theme);
    showThemedPictures (pitchSnapButton, pitchSnapLayout, theme);
    showThemedPictures (freezeButton, layout::freezeKey, theme);
    showThemedPictures (undoButton, layout::undoKey, theme);
    showThemedPictures (redoButton, layout::redoKey, theme);
    showThemedPictures (compareButton, layout::compareKey, theme);
    showThemedPictures (copyButton, layout::copyKey, theme);

    const auto picture = EditorPictures::themed (theme, "Background_jpg");
    background.setImage (ql::ui::loadCachedImage (picture.bytes, picture.size));
    // The meters' cached theme no longer matches, so their strips are recut in the new set.
    updateMeters();
}

void NimbraAudioProcessorEditor::timerCallback()
{
    // Polled, so the keys follow history changes made outside the editor too.
    updateMeters();
    updateKeys();
}

void NimbraAudioProcessorEditor::updateMeters()
{
    // A gain of 0 reads as -100 dB, which maps to frame 12.
    updateInputMeter (juce::Decibels::gainToDecibels (processor.inputLevel.load(), minusInfinityDb));
    updateOutputMeter (juce::Decibels::gainToDecibels (processor.outputLevel.load(), minusInfinityDb));
}

int NimbraAudioProcessorEditor::meterFrameFor (float decibels)
{
    // 0 dB or above gives x = 1 and frame 0. -24 dB gives x = 0.5 and frame 6. -2 dB gives (1 -
    // 46/48) * 12 = 0.5, truncated to frame 0. -48 dB or below gives frame 12.
    const auto x = juce::jlimit (0.0f, 1.0f, (decibels + meterRangeDb) / meterRangeDb);
    return std::min (lastMeterFrame, static_cast<int> ((1.0 - static_cast<double> (x)) * lastMeterFrame));
}

void NimbraAudioProcessorEditor::updateInputMeter (float decibels)
{
    showMeterLevel (inputMeter, inputShown, layout::inputMeter, decibels);
}

void NimbraAudioProcessorEditor::updateOutputMeter (float decibels)
{
    showMeterLevel (outputMeter, outputShown, layout::outputMeter, decibels);
}

// Cutting the same frame of the same strip again would only cost a repaint, so it is skipped.
void NimbraAudioProcessorEditor::showMeterLevel (juce::ImageComponent& meter, MeterShown& shown,
                                                 const layout::Meter& meterLayout, float decibels)
{
    const auto frame = meterFrameFor (decibels);
    // The cached theme starts empty, so the first call always draws.
    if (shown.theme == theme && shown.frame == frame)
        return;

    const auto data = EditorPictures::themed (theme, EditorPictures::stripName (meterLayout.stem));
    const auto strip = ql::ui::loadCachedImage (data.bytes, data.size);
    // Leaves the cache untouched, so the next tick tries again.
    if (!strip.isValid())
        return;

    const auto frameHeight = meterLayout.bounds.height;
    // Frames are stacked vertically, each one as high as the meter box: with a box 40 high, frame
    // 6 starts at y = 240.
    meter.setImage (strip.getClippedImage ({ 0, frame * frameHeight, strip.getWidth(), frameHeight }));
    shown = { theme, frame };
}

juce::PopupMenu NimbraAudioProcessorEditor::createEditorMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    // Built afresh on each open, so the version header, update item and ticks reflect the state of
    // that moment.
    menu.addSectionHeader (juce::String (nimbra::identity::productName) + " v" +
                           nimbra::identity::versionString);
    if (stateHolder->getUpdateManager().updateAvailable.load())
        menu.addItem ("New Version Available!",
                      [] { juce::URL (nimbra::identity::websiteUrl).launchInDefaultBrowser(); });
    menu.addSeparator();
    menu.addItem ("Website", [] { juce::URL (nimbra::identity::websiteUrl).launchInDefaultBrowser(); });
    menu.addItem ("Discord", [] { juce::URL (nimbra::identity::communityUrl).launchInDefaultBrowser(); });

    juce::PopupMenu tips;
    for (const auto* tip :
         { "Right click knobs to set value directly.", "Double click to reset value to default.",
           "Disable Multi-Threading if you experience CPU spikes (may increase CPU usage)." })
        tips.addItem (tip, false, false, [] {});
    menu.addSubMenu ("Tips", tips);

    menu.addSeparator();
    // The tick shows the flag as read when the menu is built.
    menu.addItem ("Multi-Threading", true, processor.multiThreading.load (std::memory_order_relaxed),
                  [this] { toggleMultiThreading(); });
    return menu;
}

void NimbraAudioProcessorEditor::showEditorMenu()
{
    // A zero-size area at the editor's top-left screen corner makes the menu open downward from
    // there.
    const auto options =
        juce::PopupMenu::Options()
            .withTargetScreenArea ({ getScreenX(), getScreenY(), 0, 0 })
            .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
    createEditorMenu().showMenuAsync (options);
}
