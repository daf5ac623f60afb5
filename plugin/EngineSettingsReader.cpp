/*
 * Turns one block's parameter values and host position into EngineSettings: decibels become gains,
 * and the delay is either free in seconds or a note division at the host tempo. Each LiveParameter
 * is bound once in the constructor, so read never looks up an ID.
 */
#include "plugin/EngineSettingsReader.h"

#include "parameters/NoteDivisions.h"
#include "parameters/ParameterIds.h"

namespace
{
// Host tempos that are missing, zero, negative or not a number count as the default.
float tempoOf (const juce::AudioPlayHead::PositionInfo& position)
{
    const auto bpm = position.getBpm();
    // Infinite tempos fail isfinite and take the default too.
    if (!bpm.hasValue() || !std::isfinite (*bpm) || *bpm <= 0.0)
        return EngineSettingsReader::defaultBpm;
    return static_cast<float> (*bpm);
}
} // namespace

EngineSettingsReader::EngineSettingsReader (juce::AudioProcessorValueTreeState& tree)
    : dryWet (tree, ParameterIds::dryWet)
    , density (tree, ParameterIds::density)
    , length (tree, ParameterIds::length)
    , pitch (tree, ParameterIds::pitch)
    , delay (tree, ParameterIds::delay)
    , delayBpm (tree, ParameterIds::delayBpm)
    , delayWarp (tree, ParameterIds::delayWarp)
    , stereoSpread (tree, ParameterIds::stereoSpread)
    , pitchSpread (tree, ParameterIds::pitchSpread)
    , hiPassFreq (tree, ParameterIds::hiPassFreq)
    , loPassFreq (tree, ParameterIds::loPassFreq)
    , feedback1 (tree, ParameterIds::feedback1)
    , feedback2 (tree, ParameterIds::feedback2)
    , preWidth (tree, ParameterIds::preWidth)
    , pan (tree, ParameterIds::pan)
    , direction (tree, ParameterIds::direction)
    , inputGain (tree, ParameterIds::inputGain)
    , outputGain (tree, ParameterIds::outputGain)
    , bpmSnap (tree, ParameterIds::bpmSnap)
    , freeze (tree, ParameterIds::freeze)
{
}

EngineSettings EngineSettingsReader::read (const juce::AudioPlayHead::PositionInfo& position,
                                           double sampleRate) const noexcept
{
    EngineSettings settings;
    // The range -48 to 12 dB gives gains of about 0.004 to 3.98; 0 dB gives exactly 1.
    settings.inputGain = juce::Decibels::decibelsToGain (inputGain.load());
    settings.outputGain = juce::Decibels::decibelsToGain (outputGain.load());
    settings.mix = dryWet.load();
    settings.preWidth = preWidth.load();
    // Feedback 1 drives the echo and Feedback 2 the grains.
    settings.echoFeedback = feedback1.load();
    // The value is clamped to 0 to 1, and anything above 0 counts as on.
    settings.freeze = freeze.load() != 0.0f;

    // The index is truncated, then clamped by beatsFor. At the default index 2 (1/6) the delay is
    // 2/3 of a beat, which lasts a third of a second at 120 bpm.
    settings.delay = bpmSnap.load() != 0.0f
                         ? DelayTime::synced (NoteDivisions::beatsFor (static_cast<int> (delayBpm.load())),
                                              tempoOf (position), sampleRate)
                         : DelayTime::free (delay.load(), sampleRate);
    // Without a host position, hostSample keeps the default EngineSettings gives it.
    if (const auto hostSample = position.getTimeInSamples(); hostSample.hasValue())
        settings.hostSample = *hostSample;

    auto& grains = settings.grains;
    // The cast truncates after load has clamped to 1 to 128, so density is never below 1.
    grains.density = static_cast<int> (density.load());
    grains.length = length.load();
    grains.pitch = pitch.load();
    grains.pitchSpread = pitchSpread.load();
    grains.stereoSpread = stereoSpread.load();
    grains.pan = pan.load();
    grains.direction = direction.load();
    grains.delayWarp = delayWarp.load();
    grains.feedback = feedback2.load();

    settings.lowPassHz = loPassFreq.load();
    settings.highPassHz = hiPassFreq.load();
    return settings;
}
