#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every control of the layout table lies on the design canvas and no two overlap: the editor,
// the art generator and the screenshot tool all place what they draw by this table. "Delay" and
// "DelayBPM" share one place and one strip, and count once.
TEST (EditorLayout, EveryControlLiesOnTheCanvasAndNoTwoOverlap)
{
    namespace layout = EditorLayout;
    std::vector<std::pair<std::string, juce::Rectangle<int>>> controls;
    for (const auto& picture : layout::stripPictures())
        controls.emplace_back (picture.strip->stem, picture.strip->bounds.toRectangle());
    for (const auto& button : layout::snapButtons)
        controls.emplace_back (button.stem, button.bounds.toRectangle());
    for (const auto& key : layout::keys)
        controls.emplace_back (key.stem, key.bounds.toRectangle());
    for (const auto& meter : layout::meters)
        controls.emplace_back (meter.stem, meter.bounds.toRectangle());
    controls.emplace_back ("theme", layout::themeButton.toRectangle());
    controls.emplace_back ("logo", layout::logoButton.toRectangle());
    controls.emplace_back ("presets", layout::presetBar.toRectangle());

    const juce::Rectangle<int> canvas { layout::designWidth, layout::designHeight };
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& [name, bounds] = controls[i];
        EXPECT_TRUE (canvas.contains (bounds)) << name;
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE (bounds.intersects (controls[j].second)) << name << " and " << controls[j].first;
    }
}
