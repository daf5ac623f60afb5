#include "ResampledSource.h"

#include "ToolError.h"

namespace
{
constexpr int inputBlockFrames = 4096;

std::vector<const float*> readPointers (const juce::AudioBuffer<float>& buffer, int offset)
{
    std::vector<const float*> pointers;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        pointers.push_back (buffer.getReadPointer (channel, offset));
    return pointers;
}

std::vector<float*> writePointers (juce::AudioBuffer<float>& buffer, int offset)
{
    std::vector<float*> pointers;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        pointers.push_back (buffer.getWritePointer (channel, offset));
    return pointers;
}
} // namespace

ResampledSource::ResampledSource (RenderSource& source, double newSampleRate)
    : input (source)
    , sampleRate (newSampleRate)
    , length (static_cast<juce::int64> (std::llround (static_cast<double> (source.getLengthInFrames()) *
                                                      newSampleRate / source.getSampleRate())))
    , pending (source.getNumChannels(), inputBlockFrames)
{
    // Channels are kept apart ("split") on both sides, as the plug-in's buffers hold them.
    const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const auto quality = soxr_quality_spec (SOXR_VHQ, 0);
    soxr_error_t error = nullptr;
    converter.reset (soxr_create (source.getSampleRate(), newSampleRate,
                                  static_cast<unsigned> (source.getNumChannels()), &error, &io, &quality,
                                  nullptr));
    if (error != nullptr || converter == nullptr)
        throw ToolError { ToolError::failure, "cannot convert to " + juce::String (newSampleRate) +
                                                  " Hz: " + juce::String (error) };
}

void ResampledSource::refill()
{
    pendingStart = 0;
    pendingCount = input.read (pending, inputBlockFrames);
    inputEnded = pendingCount < inputBlockFrames;
}

// soxr holds back what its filter still needs; once the input has ended, calls without input
// drain it. The output stops at exactly the length the ratio gives, whatever soxr rounds to.
int ResampledSource::read (juce::AudioBuffer<float>& destination, int numFrames)
{
    const auto wanted =
        static_cast<int> (juce::jmin (static_cast<juce::int64> (numFrames), length - position));
    int written = 0;
    while (written < wanted)
    {
        if (pendingCount == 0 && !inputEnded)
            refill();

        const auto in = readPointers (pending, pendingStart);
        auto out = writePointers (destination, written);
        size_t consumed = 0;
        size_t produced = 0;
        const auto draining = pendingCount == 0;
        const auto error =
            soxr_process (converter.get(), draining ? nullptr : in.data(), static_cast<size_t> (pendingCount),
                          &consumed, out.data(), static_cast<size_t> (wanted - written), &produced);
        if (error != nullptr)
            throw ToolError { ToolError::failure, "sample-rate conversion failed: " + juce::String (error) };

        pendingStart += static_cast<int> (consumed);
        pendingCount -= static_cast<int> (consumed);
        written += static_cast<int> (produced);
        if (draining && produced == 0)
            break;
    }

    // Should soxr deliver a frame or two fewer than the ratio promises, silence completes
    // the length the renderer was told.
    for (int channel = 0; channel < destination.getNumChannels(); ++channel)
        destination.clear (channel, written, wanted - written);
    position += wanted;
    return wanted;
}
