#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// A set of voice indices below capacity, one bit a voice: a walk over the members skips a word
// of non-members at a time, so the pool's per-block bookkeeping over a few busy voices costs a
// few steps however many voices sit idle. A plain value; nothing allocates.
class VoiceSet
{
public:
    static constexpr int wordBits = 64;
    static constexpr int capacity = 3 * wordBits;

    // The indices 0 to count - 1.
    static VoiceSet firstOf (int count) noexcept
    {
        VoiceSet set;
        for (size_t word = 0; word < numWords; ++word)
        {
            const auto inWord = count - static_cast<int> (word) * wordBits;
            if (inWord >= wordBits)
                set.words[word] = ~std::uint64_t { 0 };
            else if (inWord > 0)
                set.words[word] = (std::uint64_t { 1 } << inWord) - 1;
        }
        return set;
    }

    void insert (int index) noexcept { words[wordOf (index)] |= bitOf (index); }
    void erase (int index) noexcept { words[wordOf (index)] &= ~bitOf (index); }
    bool contains (int index) const noexcept { return (words[wordOf (index)] & bitOf (index)) != 0; }
    void clear() noexcept { words = {}; }

    // The members of this set that are not in other.
    VoiceSet without (const VoiceSet& other) const noexcept
    {
        VoiceSet set;
        for (size_t word = 0; word < numWords; ++word)
            set.words[word] = words[word] & ~other.words[word];
        return set;
    }

    // Calls visit (index) for every member in ascending order, as the set was when the walk
    // began, so visit may insert or erase members.
    template <typename Visit>
    void forEach (Visit&& visit) const
    {
        const auto members = words;
        for (size_t word = 0; word < numWords; ++word)
            for (auto bits = members[word]; bits != 0; bits &= bits - 1)
                visit (static_cast<int> (word) * wordBits + std::countr_zero (bits));
    }

private:
    static constexpr size_t numWords = capacity / wordBits;
    static size_t wordOf (int index) noexcept { return static_cast<size_t> (index / wordBits); }
    static std::uint64_t bitOf (int index) noexcept { return std::uint64_t { 1 } << (index % wordBits); }

    std::array<std::uint64_t, numWords> words {};
};
