/*
 * Tests VoiceSet's forEach walk: firstOf sets of many sizes must yield 0 to count-1 in order,
 * without must drop only the listed members, and a walk that erases members must still visit each
 * one present when it began.
 */
#include "engine/VoiceSet.h"

#include <gtest/gtest.h>

#include <vector>

// The pool's walks: the first count voices across the words' edges, members left out, and a
// walk that erases as it goes.
TEST (VoiceSet, WalksItsMembersInOrderAcrossWordEdges)
{
    const auto membersOf = [] (const VoiceSet& set)
    {
        std::vector<int> members;
        set.forEach ([&members] (int index) { members.push_back (index); });
        return members;
    };

    // Counts either side of 64 and 128, plus none and the full capacity.
    for (const auto count : { 0, 1, 63, 64, 65, 127, 128, 129, VoiceSet::capacity })
    {
        std::vector<int> expected (static_cast<size_t> (count));
        for (int i = 0; i < count; ++i)
            expected[static_cast<size_t> (i)] = i;
        EXPECT_EQ (membersOf (VoiceSet::firstOf (count)), expected) << count;
    }

    VoiceSet busy;
    for (const auto index : { 3, 63, 64, 128 })
        busy.insert (index);
    // All four busy indices lie below 129, so 129 - 4 = 125 members remain.
    EXPECT_EQ (membersOf (VoiceSet::firstOf (129).without (busy)).size(), 125u);
    EXPECT_FALSE (VoiceSet::firstOf (129).without (busy).contains (64));
    EXPECT_TRUE (VoiceSet::firstOf (129).without (busy).contains (65));

    std::vector<int> walked;
    busy.forEach (
        [&] (int index)
        {
            walked.push_back (index);
            busy.erase (index);
            busy.erase (128);
        });
    EXPECT_EQ (walked, (std::vector<int> { 3, 63, 64, 128 }));
    EXPECT_TRUE (membersOf (busy).empty());
}
