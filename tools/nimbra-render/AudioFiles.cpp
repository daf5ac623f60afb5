/*
 * Reads, resamples, pads and writes audio for the render tool, passing samples and their rate
 * together as Audio. Problems with the input file throw ToolError with badInput. Problems writing
 * output throw it with failure, so a caller can tell the two apart.
 */
#include "AudioFiles.h"

namespace
{
constexpr int maxChannels = 2;
constexpr int floatBits = 32;

[[noreturn]] void badInput (const juce::String& message)
{
    throw ToolError { ToolError::badInput, message };
}
} // namespace

AudioFiles::Audio AudioFiles::read (const juce::File& file)
{
    if (!file.existsAsFile())
        badInput ("no input file at " + file.getFullPathName());

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader { formats.createReaderFor (file) };
    if (reader == nullptr)
        badInput (file.getFullPathName() + " is not an audio file this tool can read");
    if (reader->numChannels < 1 || reader->numChannels > maxChannels)
        badInput ("only mono and stereo input is supported; " + file.getFileName() + " has " +
                  juce::String (reader->numChannels) + " channels");
    // The length must be positive and no more than maxInputSamples, and the sample rate must be
    // positive, before the buffer is sized from them.
    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > maxInputSamples ||
        reader->sampleRate <= 0.0)
        badInput (file.getFileName() + " holds no usable audio");

    Audio audio { juce::AudioBuffer<float> (static_cast<int> (reader->numChannels),
                                            static_cast<int> (reader->lengthInSamples)),
                  reader->sampleRate };
    if (!reader->read (&audio.buffer, 0, audio.buffer.getNumSamples(), 0, true, true))
        badInput ("could not read the audio in " + file.getFileName());
    return audio;
}

AudioFiles::Audio AudioFiles::resample (const Audio& audio, double newSampleRate)
{
    // An equal rate returns the input as it is, without interpolating.
    if (newSampleRate == audio.sampleRate)
        return audio;

    // ratio is the old rate over the new one. Resampling 44100 samples from 44.1 kHz to 48 kHz
    // gives a ratio of 0.91875 and ceil(44100 / 0.91875) = 48000 output samples.
    const auto ratio = audio.sampleRate / newSampleRate;
    const auto length = static_cast<int> (std::ceil (audio.buffer.getNumSamples() / ratio));
    Audio result { juce::AudioBuffer<float> (audio.buffer.getNumChannels(), length), newSampleRate };

    for (int c = 0; c < audio.buffer.getNumChannels(); ++c)
    {
        // A fresh interpolator for each channel, so history from one channel never feeds the next.
        // The final 0 asks for no wrap-around at the input's end.
        juce::WindowedSincInterpolator interpolator;
        interpolator.process (ratio, audio.buffer.getReadPointer (c), result.buffer.getWritePointer (c),
                              length, audio.buffer.getNumSamples(), 0);
    }
    return result;
}

void AudioFiles::appendSilence (Audio& audio, double seconds)
{
    // Seconds are rounded to whole samples, so 0.5 s at 48 kHz adds 24000 samples. Zero or
    // negative durations add nothing.
    const auto extra = static_cast<int> (std::round (seconds * audio.sampleRate));
    if (extra <= 0)
        return;
    const auto oldLength = audio.buffer.getNumSamples();
    audio.buffer.setSize (audio.buffer.getNumChannels(), oldLength + extra, true, true);
    audio.buffer.clear (oldLength, extra);
}

void AudioFiles::writeFloatWav (const juce::File& file, const Audio& audio)
{
    // Removes any earlier file first, because a juce::FileOutputStream opened on an existing file
    // writes after its old contents.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (!stream->openedOk())
        throw ToolError { ToolError::failure, "cannot write " + file.getFullPathName() };

    juce::WavAudioFormat wav;
    // If creation fails, the unique_ptr still owns the stream and frees it on the throw, so the
    // stream is released only after success.
    const std::unique_ptr<juce::AudioFormatWriter> writer { wav.createWriterFor (
        stream.get(), audio.sampleRate, static_cast<unsigned int> (audio.buffer.getNumChannels()), floatBits,
        {}, 0) };
    if (writer == nullptr)
        throw ToolError { ToolError::failure, "cannot write a WAV file at " + file.getFullPathName() };
    stream.release(); // the writer owns the stream now

    // The writer is destroyed on return, which finishes the WAV file.
    if (!writer->writeFromAudioSampleBuffer (audio.buffer, 0, audio.buffer.getNumSamples()))
        throw ToolError { ToolError::failure, "writing " + file.getFullPathName() + " failed" };
}
