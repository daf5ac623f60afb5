#pragma once

#include "engine/DelayWindow.h"
#include "engine/EngineSettings.h"

// What a voice's draw reads: the values of the block its grain starts in, and where the host is
// within the delay period at that very sample.
struct GrainRequest
{
    EngineSettings::Grains grains;
    DelayWindow window;
    int syncPhase = 0;
    // The recording stands still: the grain must fit into what it holds (Grain::keepWithinRecording).
    bool frozen = false;
};
