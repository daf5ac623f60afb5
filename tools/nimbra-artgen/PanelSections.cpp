/*
 * Keeps a second table of raised sections, built once and returned by reference, along with a
 * lookup for the section that encloses a given area. This table has a MEMORY section and a taller
 * PRESETS box starting at y 730.
 */
#include "PanelSections.h"

namespace nimbra::art
{
const std::vector<PanelSections::Section>& PanelSections::sections()
{
    static const std::vector<Section> table {
        { "INPUT", { 78, 150, 120, 572 }, true },     { "GRAINS", { 214, 150, 792, 274 }, false },
        { "SPREAD", { 1088, 150, 498, 246 }, false }, { "ECHO", { 232, 432, 1058, 252 }, false },
        { "MIX", { 1316, 404, 270, 280 }, false },    { "OUTPUT", { 1602, 150, 120, 572 }, true },
        { "FILTER", { 112, 730, 452, 192 }, false },  { "WIDTH", { 582, 730, 178, 192 }, false },
        { "MEMORY", { 778, 730, 234, 192 }, false },  { "PRESETS", { 1030, 730, 656, 192 }, false },
    };
    return table;
}

const PanelSections::Section* PanelSections::containing (juce::Rectangle<int> area)
{
    // The first section in table order wins. contains needs the whole area inside, so an area that
    // crosses a section edge gets nullptr. The returned pointer points into the static table.
    for (const auto& section : sections())
        if (section.bounds.contains (area))
            return &section;
    return nullptr;
}

juce::Rectangle<int> PanelSections::snapCaption()
{
    return { 702, 244, 114, 18 };
}
} // namespace nimbra::art
