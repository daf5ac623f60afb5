#pragma once

#include "RenderSource.h"

#include <soxr.h>

#include <memory>

// Another source converted to a new sample rate by libsoxr at its very-high quality: content
// above the lower of the two Nyquist frequencies is removed (far more than 100 dB down), and
// the output is aligned with the input, so a sample at input frame n lands at
// n x newRate / oldRate and none is lost at either end.
class ResampledSource : public RenderSource
{
public:
    // Throws ToolError (exit code 1) if the converter cannot be created.
    ResampledSource (RenderSource& input, double newSampleRate);

    int getNumChannels() const override { return input.getNumChannels(); }
    double getSampleRate() const override { return sampleRate; }
    juce::int64 getLengthInFrames() const override { return length; }
    int read (juce::AudioBuffer<float>& destination, int numFrames) override;

    ResampledSource (const ResampledSource&) = delete;
    ResampledSource& operator= (const ResampledSource&) = delete;

private:
    struct SoxrDeleter
    {
        void operator() (soxr_t converter) const noexcept { soxr_delete (converter); }
    };

    void refill();

    RenderSource& input;
    const double sampleRate;
    const juce::int64 length;
    std::unique_ptr<std::remove_pointer_t<soxr_t>, SoxrDeleter> converter;
    juce::AudioBuffer<float> pending;
    int pendingStart = 0;
    int pendingCount = 0;
    bool inputEnded = false;
    juce::int64 position = 0;
};
