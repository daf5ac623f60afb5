#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace nimbra::test
{
// How a host may cut a stretch of audio into blocks: a pattern of block lengths, repeated.
struct BlockLayout
{
    std::string name;
    std::vector<int> pattern;

    // The lengths of the blocks that cover total samples, also cut at every sample in cuts (the
    // moments a host hands over a change, which it can do only at a block's start).
    std::vector<int> lengths (int total, const std::vector<int>& cuts = {}) const
    {
        std::vector<int> result;
        size_t next = 0;
        for (int start = 0; start < total; ++next)
        {
            auto end = std::min (total, start + pattern[next % pattern.size()]);
            for (const auto cut : cuts)
                if (cut > start && cut < end)
                    end = cut;
            result.push_back (end - start);
            start = end;
        }
        return result;
    }
};

// The block sizes hosts use, from one sample to the largest, and an irregular sequence such as a
// host's last block of a range or a changing buffer gives.
inline std::vector<BlockLayout> hostBlockLayouts()
{
    return { { "1", { 1 } },       { "2", { 2 } },
             { "31", { 31 } },     { "64", { 64 } },
             { "256", { 256 } },   { "1000", { 1000 } },
             { "2048", { 2048 } }, { "4096", { 4096 } },
             { "8192", { 8192 } }, { "1, 7, 64, 500, 4096, 13", { 1, 7, 64, 500, 4096, 13 } } };
}
} // namespace nimbra::test
