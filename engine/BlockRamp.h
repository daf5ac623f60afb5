#pragma once

// A value the host hands over once per block, moved sample by sample across the block from the
// value of the block before to this block's: sample i of a block of n reaches
// from + (to - from) (i + 1) / n, so the last sample holds the new value and an automation line
// comes out as the straight line between the values the host handed over, at any block size.
// A value that did not change is a constant, applied exactly as a constant.
//
// Pieces of one block (the chain takes a block longer than its buffers in pieces) read the
// same ramp from their offset into it. A plain value; nothing allocates.
struct BlockRamp
{
    float from = 0.0f;
    float to = 0.0f;
    // The piece's first sample within the block, and the block's length.
    int offset = 0;
    int blockLength = 1;

    bool isConstant() const noexcept { return from == to; }

    float at (int sample) const noexcept
    {
        return from +
               (to - from) * (static_cast<float> (offset + sample + 1) / static_cast<float> (blockLength));
    }

    // The same ramp over the piece that starts pieceOffset samples into this one.
    BlockRamp shiftedBy (int pieceOffset) const noexcept
    {
        auto piece = *this;
        piece.offset += pieceOffset;
        return piece;
    }
};
