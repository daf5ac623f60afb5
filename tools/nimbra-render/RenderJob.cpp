/*
 * Carries out one render: the options are resolved once in the constructor, and each run or
 * listing then makes its own plug-in instance, restores the saved state and the preset into it,
 * and renders or prints. run resamples the input only when another rate is asked for. It streams
 * every processed block into the writer and the level meter, and commits the output only after the
 * last block; the state is saved after that.
 */
#include "RenderJob.h"

#include "Interruption.h"
#include "OutputFormat.h"
#include "OutputLevels.h"
#include "PresetState.h"
#include "ResampledSource.h"
#include "SoundFileWriter.h"

juce::String RenderJob::Summary::describeLevels() const
{
    // Each figure has one decimal, so a peak of -3.04 dB prints as -3.0.
    return "peak " + juce::String (peakDb, 1) + " dBFS | RMS " + juce::String (rmsDb, 1) + " dBFS | " +
           juce::String (speed, 1) + "x real time";
}

// options is kept by reference, so the RenderOptions must outlive the job; every resolve or read
// here throws before anything is rendered.
RenderJob::RenderJob (const RenderOptions& renderOptions, juce::File bundle)
    : options (renderOptions)
    , plugin (std::move (bundle))
    , values (PluginRenderer::resolve (options.settings))
    , automations (ParameterAutomation::resolve (options.automations, options.settings))
    , savedState (options.stateIn.has_value()
                      ? std::optional (PresetState::hostStateFromSaved (*options.stateIn))
                      : std::nullopt)
    , presetParameters (options.preset.has_value() ? PresetState::presetParameters (*options.preset)
                                                   : nullptr)
{
}

// The state first, then the preset's parameter values over it; --set values come last.
void RenderJob::restoreStates (PluginRenderer& renderer) const
{
    if (savedState.has_value())
        renderer.restoreState (*savedState);
    if (presetParameters == nullptr)
        return;

    juce::StringArray kept;
    // Performance entries, Freeze among them, never take the preset's value.
    for (const auto& entry : ParameterTable::entries)
        if (entry.performance)
            kept.add (entry.id);
    if (options.keepMix)
        kept.add (ParameterIds::dryWet);
    // The preset is merged into the state the instance reports after the saved state was restored,
    // so the saved values stay wherever the preset names nothing.
    renderer.restoreState (PresetState::withPreset (renderer.saveState(), *presetParameters, kept));
}

// Like the audio, the state goes into a temporary file first, and replaces the old one only
// once all of it was written.
void RenderJob::saveState (const PluginRenderer& renderer, const juce::File& file)
{
    const auto state = renderer.saveState();
    const juce::TemporaryFile temporary { file, juce::TemporaryFile::useHiddenFile };
    const Interruption::Leftover leftover { temporary.getFile() };
    auto written = false;
    {
        juce::FileOutputStream stream { temporary.getFile() };
        // A failed open, write or flush each leaves written false, and the target is then not
        // replaced.
        written = stream.openedOk() && stream.write (state.getData(), state.getSize());
        stream.flush();
        written = written && stream.getStatus().wasOk();
    }
    if (!written || !temporary.overwriteTargetFileWithTemporary())
        throw ToolError { ToolError::failure, "cannot write the state to " + file.getFullPathName() };
}

void RenderJob::listParameters (std::ostream& out) const
{
    PluginRenderer renderer { plugin };
    restoreStates (renderer);
    renderer.applyValues (values);
    renderer.applyAutomation (automations, 0.0);
    renderer.listParameters (out);
}

RenderJob::Summary RenderJob::run (RenderSource& input, const juce::File& output) const
{
    std::optional<ResampledSource> resampled;
    if (options.sampleRate.has_value() && *options.sampleRate != input.getSampleRate())
        resampled.emplace (input, *options.sampleRate);
    RenderSource& source = resampled.has_value() ? *resampled : input;

    SoundFileWriter writer { output, OutputFormat::requireFor (output), source.getSampleRate(),
                             source.getNumChannels() };
    PluginRenderer renderer { plugin };
    restoreStates (renderer);

    OutputLevels levels;
    // The tail is rounded to whole frames: a 2-second tail at 44100 Hz is 88200 frames.
    const auto tailFrames =
        static_cast<juce::int64> (std::llround (options.tailSeconds * source.getSampleRate()));
    const auto secondsTaken =
        renderer.render (source, tailFrames, { options.blockSize, options.bpm }, values, automations,
                         [&] (const juce::AudioBuffer<float>& block)
                         {
                             // The check runs once per block, so an interruption stops the render
                             // before that block is written.
                             Interruption::throwIfRequested();
                             writer.write (block, block.getNumSamples());
                             levels.add (block);
                         });
    writer.commit();

    if (options.stateOut.has_value())
        saveState (renderer, *options.stateOut);

    const auto seconds =
        static_cast<double> (source.getLengthInFrames() + tailFrames) / source.getSampleRate();
    // Speed is audio seconds over wall-clock seconds: 10 seconds rendered in 2 gives 5x, and a
    // measured time of zero reports 0.
    return { seconds, levels.peakDb(), levels.rmsDb(), secondsTaken > 0.0 ? seconds / secondsTaken : 0.0 };
}
