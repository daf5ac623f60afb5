#include "SoundFileReader.h"

#include "RenderLimits.h"

#include <regex>

namespace
{
constexpr int logCapacity = 16384;

// libsndfile trusts the file over the header: it shortens a data chunk that claims more
// bytes than the file holds and plays what is there, which would render a damaged file as
// if it were whole. What the header claimed survives only in the notes it keeps while
// reading the header, one wording per container: "data : 288000 (should be 191985)" (WAV),
// "SSND : ..." (AIFF), "riff : ..." (W64, whose data line carries no such note), and for
// RF64 "Calculated frame count 31997 does not match value from 'ds64' chunk of 48000".
bool logShowsMissingAudio (const std::string& log)
{
    static const std::regex chunkLonger {
        R"((?:^|\n)\s*(?:data|SSND|riff)\s*:\s*(\d+)\s*\(should be (\d+)\))"
    };
    static const std::regex countLarger {
        R"(Calculated frame count (\d+) does not match value from 'ds64' chunk of (\d+))"
    };

    const auto greater = [] (const std::string& a, const std::string& b)
    { return std::stoull (a) > std::stoull (b); };

    for (std::sregex_iterator match { log.begin(), log.end(), chunkLonger }, end; match != end; ++match)
        if (greater ((*match)[1], (*match)[2]))
            return true;
    for (std::sregex_iterator match { log.begin(), log.end(), countLarger }, end; match != end; ++match)
        if (greater ((*match)[2], (*match)[1]))
            return true;
    return false;
}
} // namespace

SoundFileReader::SoundFileReader (const juce::File& file)
    : name (file.getFullPathName())
{
    if (!file.existsAsFile())
        throw ToolError { ToolError::badInput, "no input file at " + name };

    handle.reset (sf_open (name.toRawUTF8(), SFM_READ, &info));
    if (handle == nullptr)
        refuse ("is not an audio file this tool can read (" + juce::String (sf_strerror (nullptr)) + ")");

    checkHeader();
    checkLastFrameIsThere();
}

void SoundFileReader::refuse (const juce::String& problem) const
{
    throw ToolError { ToolError::badInput, name + " " + problem };
}

void SoundFileReader::checkHeader()
{
    if (info.channels < 1 || info.channels > RenderLimits::maxChannels)
        refuse ("has " + juce::String (info.channels) + " channels; only mono and stereo input is supported");

    const auto rate = getSampleRate();
    if (rate < RenderLimits::minSampleRate || rate > RenderLimits::maxSampleRate)
        refuse ("claims a sample rate of " + juce::String (info.samplerate) + " Hz; input must lie between " +
                juce::String (RenderLimits::minSampleRate) + " and " +
                juce::String (RenderLimits::maxSampleRate) + " Hz");

    if (info.frames <= 0)
        refuse ("holds no audio");
    // libsndfile's answer for an Ogg stream that ends without its last page.
    if (info.frames == SF_COUNT_MAX)
        refuse ("is cut short: its length cannot be read");

    std::string log (logCapacity, '\0');
    sf_command (handle.get(), SFC_GET_LOG_INFO, log.data(), logCapacity);
    if (logShowsMissingAudio (log.c_str()))
        refuse ("is shorter than its header claims (the file is cut short)");
}

// Compressed formats state their length up front and find out only when decoding that the
// frames are missing; reading the last one settles it before rendering starts.
void SoundFileReader::checkLastFrameIsThere()
{
    std::vector<float> frame (static_cast<size_t> (info.channels));
    const auto lastFrame = info.frames - 1;
    if (sf_seek (handle.get(), lastFrame, SEEK_SET) != lastFrame ||
        sf_readf_float (handle.get(), frame.data(), 1) != 1 || sf_seek (handle.get(), 0, SEEK_SET) != 0)
        refuse ("is shorter than its header claims (the file is cut short)");
}

int SoundFileReader::read (juce::AudioBuffer<float>& destination, int numFrames)
{
    const auto wanted =
        static_cast<int> (juce::jmin (static_cast<juce::int64> (numFrames), info.frames - position));
    if (wanted <= 0)
        return 0;

    const auto numChannels = info.channels;
    interleaved.resize (static_cast<size_t> (wanted) * static_cast<size_t> (numChannels));
    const auto got = sf_readf_float (handle.get(), interleaved.data(), wanted);
    if (got != wanted)
        refuse ("ends after " + juce::String (position + juce::jmax (sf_count_t { 0 }, got)) + " of the " +
                juce::String (info.frames) + " frames its header claims");

    // Samples from outside are checked here: a non-finite one would smear through the
    // resampler's filter before the plug-in could silence it.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = destination.getWritePointer (channel);
        for (int frame = 0; frame < wanted; ++frame)
        {
            const auto sample = interleaved[static_cast<size_t> (frame * numChannels + channel)];
            out[frame] = std::isfinite (sample) ? sample : 0.0f;
        }
    }
    position += wanted;
    return wanted;
}
