#pragma once

// The state word of one grain voice: the only hand-over between the audio thread and the
// grain-generation worker. Idle/Finished -> Requested (audio thread), Requested -> Playing
// (worker, after drawing), Playing -> Finished (audio thread, when the grain runs out).
enum GrainState : int
{
    Idle = 0,
    Playing = 1,
    Finished = 2,
    Requested = 3
};
