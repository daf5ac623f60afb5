#pragma once

// The state of one grain voice: Idle/Finished -> Requested (at a block's start), Requested ->
// Playing (drawn), Playing -> Finished (when the grain runs out), Finished -> Idle (for a voice
// above the density).
enum GrainState : int
{
    Idle = 0,
    Playing = 1,
    Finished = 2,
    Requested = 3
};
