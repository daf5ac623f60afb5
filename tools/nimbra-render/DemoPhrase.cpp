/*
 * Synthesises a fixed stereo phrase. Each note in the table becomes a sum of decaying harmonics,
 * which runs from the note's start time to the end of the buffer. The notes are mixed in with
 * constant-power panning.
 */
#include "DemoPhrase.h"

namespace
{
struct Note
{
    double startSeconds;
    int midiNote;
    float pan; // 0 left, 1 right
};

// An A-minor figure that climbs and falls, leaving gaps for the echoes.
constexpr Note phrase[] = {
    { 0.00, 57, 0.3f }, { 0.25, 60, 0.6f }, { 0.50, 64, 0.4f }, { 0.75, 69, 0.7f },
    { 1.25, 67, 0.5f }, { 1.50, 64, 0.3f }, { 2.00, 62, 0.6f }, { 2.50, 57, 0.5f },
};

// Sets the buffer length; notes keep decaying until this point rather than being cut off by the
// next note.
constexpr double phraseSeconds = 3.5;
constexpr double noteDecaySeconds = 0.35;
constexpr double attackSeconds = 0.004;
constexpr float noteLevel = 0.3f;
constexpr int numHarmonics = 4;
constexpr int stereo = 2;

double frequencyOf (int midiNote)
{
    return juce::MidiMessage::getMidiNoteInHertz (midiNote);
}

// A plucked tone: a few harmonics that fade faster the higher they are.
float pluck (double t, double frequency)
{
    double sample = 0.0;
    // Harmonic h sounds at h times the frequency, is scaled by 1/h and decays h times faster. With
    // a 0.35 s decay, the fourth harmonic falls to 1/e after about 0.09 s.
    for (int h = 1; h <= numHarmonics; ++h)
        sample += std::sin (juce::MathConstants<double>::twoPi * frequency * h * t) *
                  std::exp (-t * h / noteDecaySeconds) / h;
    // A 4 ms linear ramp from zero starts each note without a step.
    const auto attack = juce::jmin (1.0, t / attackSeconds);
    return static_cast<float> (sample * attack);
}
} // namespace

juce::AudioBuffer<float> DemoPhrase::render (double sampleRate)
{
    // At 48000 Hz this gives 168000 frames.
    const auto length = static_cast<int> (phraseSeconds * sampleRate);
    juce::AudioBuffer<float> buffer (stereo, length);
    buffer.clear();

    for (const auto& note : phrase)
    {
        const auto start = static_cast<int> (note.startSeconds * sampleRate);
        // Square-root gains keep left squared plus right squared constant: pan 0.5 gives about
        // 0.707 × 0.3 on each side.
        const auto leftGain = noteLevel * std::sqrt (1.0f - note.pan);
        const auto rightGain = noteLevel * std::sqrt (note.pan);
        // addSample sums the overlapping notes, so the peak of the mix can exceed any single
        // note's level.
        for (int i = start; i < length; ++i)
        {
            const auto value =
                pluck (static_cast<double> (i - start) / sampleRate, frequencyOf (note.midiNote));
            buffer.addSample (0, i, value * leftGain);
            buffer.addSample (1, i, value * rightGain);
        }
    }
    return buffer;
}
