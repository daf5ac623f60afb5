#pragma once

#include "engine/DelayWindow.h"
#include "engine/EngineSettings.h"

// What the audio thread hands a voice when it asks for a grain: everything the draw reads,
// fixed at the block that asked. The voice's state word publishes it to the drawing thread.
struct GrainRequest
{
    EngineSettings::Grains grains;
    DelayWindow window;
    int syncPhase = 0;
};
