#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ql::ui
{
// A vector icon that runs a callback when pressed, drawn a little brighter under the mouse.
class ClickableDrawableComponent : public juce::Component
{
public:
    ClickableDrawableComponent();

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick = [] {};
    std::unique_ptr<juce::Drawable> drawable;
    float normalOpacity = 1.0f;
    float hoverOpacity = 1.0f;
    bool clickable = true;
};
} // namespace ql::ui
