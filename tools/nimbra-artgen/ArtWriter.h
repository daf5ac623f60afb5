#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nimbra::art
{
// Writes the art tools' output files into one folder. Each file appears complete or not at all,
// so an interrupted build never embeds half a picture.
class ArtWriter
{
public:
    explicit ArtWriter (const juce::File& folderToUse);

    void jpeg (const juce::String& fileName, const juce::Image& image) const;
    void png (const juce::String& fileName, const juce::Image& image) const;
    void text (const juce::String& fileName, const juce::String& content) const;

    const juce::File& folder() const { return outputFolder; }

private:
    void write (const juce::String& fileName,
                const std::function<bool (juce::OutputStream&)>& writeContent) const;

    juce::File outputFolder;
};
} // namespace nimbra::art
