/*
 * Builds in-memory PNG film strips for UI tests. drawFrames paints each frame as a solid band
 * whose red channel is the frame index and whose green channel is the tag. encode turns the image
 * into PNG bytes that stay alive for the whole process. frameShown and tagShown read those two
 * channels back from a decoded image's top-left pixel, giving -1 for an invalid image.
 */
#include "tests/ql/ui/TestPictures.h"

#include <list>
#include <vector>

namespace ql::ui::test
{
namespace
{
    // The returned pointer stays valid until exit, because std::list never moves existing elements
    // when more are appended.
    const void* keepForever (const juce::MemoryBlock& data)
    {
        // Plain byte vectors, not framework objects, so nothing is reported as leaked when
        // the process ends.
        static std::list<std::vector<char>> store;
        const auto* bytes = static_cast<const char*> (data.getData());
        return store.emplace_back (bytes, bytes + data.getSize()).data();
    }

    FilmStrip encode (const juce::Image& image, juce::Rectangle<int> bounds, int numFrames)
    {
        juce::MemoryOutputStream stream;
        // Lossless, so a frame's colour comes back exactly.
        juce::PNGImageFormat().writeImageToStream (image, stream);
        const auto& block = stream.getMemoryBlock();
        return { keepForever (block), static_cast<int> (block.getSize()), bounds, numFrames };
    }

    juce::Image drawFrames (juce::Rectangle<int> bounds, int frames, juce::uint8 tag)
    {
        juce::Image image (juce::Image::RGB, bounds.getWidth(), bounds.getHeight() * frames, true);
        juce::Graphics g (image);
        for (int frame = 0; frame < frames; ++frame)
        {
            // The uint8 cast means frame indices only stay distinct in red up to 255.
            g.setColour (juce::Colour (static_cast<juce::uint8> (frame), tag, juce::uint8 {}));
            g.fillRect (0, frame * bounds.getHeight(), bounds.getWidth(), bounds.getHeight());
        }
        return image;
    }
} // namespace

FilmStrip makeFilmStrip (juce::Rectangle<int> bounds, int numFrames, juce::uint8 tag)
{
    // One more band is drawn than the frame count that is reported, so the image holds numFrames +
    // 1 frames.
    return encode (drawFrames (bounds, numFrames + 1, tag), bounds, numFrames);
}

FilmStrip makePicture (juce::Rectangle<int> bounds, juce::uint8 tag)
{
    return encode (drawFrames (bounds, 1, tag), bounds, 1);
}

FilmStrip makeUndecodableStrip (juce::Rectangle<int> bounds, int numFrames)
{
    // These are thirteen bytes of text, not image data, described with the same bounds and frame
    // count as a real strip.
    const juce::MemoryBlock garbage ("not a picture", 13);
    return { keepForever (garbage), static_cast<int> (garbage.getSize()), bounds, numFrames };
}

int frameShown (const juce::Image& image)
{
    // The red value at the top-left pixel is the frame index that drawFrames wrote into that band.
    return image.isValid() ? image.getPixelAt (0, 0).getRed() : -1;
}

int tagShown (const juce::Image& image)
{
    return image.isValid() ? image.getPixelAt (0, 0).getGreen() : -1;
}
} // namespace ql::ui::test
