#pragma once

#include "engine/DelayTime.h"

#include "parameters/ParameterIds.h"
#include "parameters/ParameterTable.h"

// Everything the block chain needs for one block, in the engine's own units. Whoever drives
// the chain (the plug-in, a test, a benchmark) fills one of these per block from its
// parameters and the host's transport; the chain and its voices read nothing else. Every field
// starts at the parameter's default, except the delay, which depends on the sample rate.
struct EngineSettings
{
    // What shapes each new grain. It travels with every grain request, so a grain is drawn with
    // the values of the block that asked for it.
    struct Grains
    {
        // Voices kept busy, 1 to 128.
        int density = static_cast<int> (ParameterTable::defaultOf (ParameterIds::density));
        // Grain length as a factor on the delay.
        float length = ParameterTable::defaultOf (ParameterIds::length);
        // Transposition in semitones, and a random detune of up to half a semitone either way.
        float pitch = ParameterTable::defaultOf (ParameterIds::pitch);
        float pitchSpread = ParameterTable::defaultOf (ParameterIds::pitchSpread);
        float stereoSpread = ParameterTable::defaultOf (ParameterIds::stereoSpread);
        float pan = ParameterTable::defaultOf (ParameterIds::pan);
        // Probability of a reversed grain.
        float direction = ParameterTable::defaultOf (ParameterIds::direction);
        // Width of the delay window, 0 to 1.
        float delayWarp = ParameterTable::defaultOf (ParameterIds::delayWarp);
        // "Feedback 2": what the grains feed back into the recording, and the farthest grains' gain.
        float feedback = ParameterTable::defaultOf (ParameterIds::feedback2);
    };

    // Factors on what the engine hears and on the wet path.
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    // Wet share of the equal-power mix.
    float mix = ParameterTable::defaultOf (ParameterIds::dryWet);
    // 0 folds the input to its mono sum, 1 keeps it, 2 leaves the side signal alone.
    float preWidth = ParameterTable::defaultOf (ParameterIds::preWidth);
    // "Feedback 1", the echo's.
    float echoFeedback = ParameterTable::defaultOf (ParameterIds::feedback1);
    // Tempo and snap already applied.
    DelayTime delay;
    Grains grains;
    // The targets the filters' cutoffs glide to, in Hz.
    float lowPassHz = ParameterTable::defaultOf (ParameterIds::loPassFreq);
    float highPassHz = ParameterTable::defaultOf (ParameterIds::hiPassFreq);
    // "Freeze": the recording holds what it has (nothing is recorded or fed back) and the grains
    // keep playing from it.
    bool freeze = ParameterTable::defaultOf (ParameterIds::freeze) != 0.0f;
    // Where the host is within the delay period (DelayTime::phaseAt).
    int syncPhase = 0;
    // Offline, the grains a block requests are drawn at its start and play in it; in real time
    // they are drawn at its end and play from the next block on.
    bool offline = false;
    // Lets a block split its grains over the render pool's threads where that pays.
    bool multiThreading = false;
};
