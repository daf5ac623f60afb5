#pragma once

// The state of one grain voice: Idle -> Requested (at a block's start, for a voice below the
// density), Requested or Finished -> Playing (drawn at the sample the voice plays next),
// Playing -> Finished (when the grain's slot runs out), Finished -> Idle (for a voice at or
// above the density). A voice is Finished between blocks only when its grain ended exactly at
// the end of one.
enum GrainState : int
{
    Idle = 0,
    Playing = 1,
    Finished = 2,
    Requested = 3
};
