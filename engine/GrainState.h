#pragma once

// The state word of one grain voice: the only hand-over between the audio thread and the
// thread that draws grains. Idle/Finished -> Requested (audio thread), Requested -> Playing
// (drawing thread), Playing -> Finished (audio thread, when the grain runs out), Finished ->
// Idle (audio thread, for a voice above the density).
enum GrainState : int
{
    Idle = 0,
    Playing = 1,
    Finished = 2,
    Requested = 3
};
