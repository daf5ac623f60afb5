#include "SoundFileWriter.h"

#include "ToolError.h"

SoundFileWriter::SoundFileWriter (const juce::File& file, const OutputFormat& format, double sampleRate,
                                  int numChannels)
    : target (file)
    , temporary (file, juce::TemporaryFile::useHiddenFile)
{
    const auto folder = target.getParentDirectory();
    if (!folder.isDirectory())
        throw ToolError { ToolError::badInput, "no folder " + folder.getFullPathName() + " to write " +
                                                   target.getFileName() + " into" };
    if (!folder.hasWriteAccess())
        throw ToolError { ToolError::badInput, "cannot write into " + folder.getFullPathName() };

    SF_INFO info {};
    info.samplerate = juce::roundToInt (sampleRate);
    info.channels = numChannels;
    info.format = format.libsndfileFormat;
    if (sf_format_check (&info) == SF_FALSE)
        throw ToolError { ToolError::badInput, juce::String (format.description) + " cannot hold " +
                                                   juce::String (numChannels) + "-channel audio at " +
                                                   juce::String (info.samplerate) + " Hz" };

    handle.reset (sf_open (temporary.getFile().getFullPathName().toRawUTF8(), SFM_WRITE, &info));
    if (handle == nullptr)
    {
        // The folder was writable a moment ago, so what libsndfile objects to is the format:
        // a sample rate that FLAC or Opus cannot carry.
        throw ToolError { ToolError::badInput, "cannot write " + target.getFileName() + " as " +
                                                   format.description + ": " + sf_strerror (nullptr) };
    }
    // Integer formats clip what lies beyond full scale instead of wrapping it round.
    sf_command (handle.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The optional PEAK chunk of float files carries the time of writing, which would make two
    // renders of the same audio differ in their bytes.
    sf_command (handle.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

void SoundFileWriter::fail (const juce::String& problem) const
{
    throw ToolError { ToolError::failure, "writing " + target.getFullPathName() + " failed (" + problem +
                                              "); nothing was changed there" };
}

void SoundFileWriter::write (const juce::AudioBuffer<float>& audio, int numFrames)
{
    const auto numChannels = audio.getNumChannels();
    interleaved.resize (static_cast<size_t> (numFrames) * static_cast<size_t> (numChannels));
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* in = audio.getReadPointer (channel);
        for (int frame = 0; frame < numFrames; ++frame)
            interleaved[static_cast<size_t> (frame * numChannels + channel)] = in[frame];
    }

    if (sf_writef_float (handle.get(), interleaved.data(), numFrames) != numFrames)
        fail (sf_strerror (handle.get()));
}

void SoundFileWriter::commit()
{
    // The frames reach the disk before the rename, so that a crash just after it finds the
    // new file whole rather than empty. Closing then writes the header's final sizes and the
    // encoders' last frames, and can still fail.
    sf_write_sync (handle.get());
    if (const auto error = sf_error (handle.get()); error != SF_ERR_NO_ERROR)
        fail (sf_error_number (error));
    if (const auto error = sf_close (handle.release()); error != SF_ERR_NO_ERROR)
        fail (sf_error_number (error));
    if (!temporary.overwriteTargetFileWithTemporary())
        fail ("could not move the finished file into place");
}
