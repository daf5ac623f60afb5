#include "ql/ui/ClickableDrawableComponent.h"

namespace ql::ui
{
// Entering and leaving changes the opacity, so the icon repaints on mouse activity.
ClickableDrawableComponent::ClickableDrawableComponent()
{
    setRepaintsOnMouseActivity (true);
}

void ClickableDrawableComponent::mouseDown (const juce::MouseEvent&)
{
    if (clickable && onClick)
        onClick();
}

void ClickableDrawableComponent::paint (juce::Graphics& g)
{
    if (drawable == nullptr)
        return;

    const auto opacity = isMouseOver (false) ? hoverOpacity : normalOpacity;
    drawable->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, opacity);
}
} // namespace ql::ui
