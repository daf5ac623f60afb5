#pragma once

#include "engine/DelayWindow.h"
#include "engine/EngineSettings.h"

// What the audio thread hands a voice when it asks for a grain: everything the draw reads,
// fixed at the block that asked, however late in that block the draw comes.
struct GrainRequest
{
    EngineSettings::Grains grains;
    DelayWindow window;
    int syncPhase = 0;
    // The recording stands still: the grain must fit into what it holds (Grain::keepWithinRecording).
    bool frozen = false;
};
