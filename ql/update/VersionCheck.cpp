/*
 * Decides whether a dotted version reply is newer than the running build by turning both texts
 * into lists of numbers and comparing them piece by piece from the left.
 */
#include "ql/update/VersionCheck.h"

#include <limits>
#include <vector>

namespace ql
{
namespace
{
    using Piece = juce::uint64;

    // Leading digits as a number, saturating rather than wrapping on absurdly long pieces.
    Piece pieceValue (const juce::String& piece)
    {
        constexpr Piece radix = 10;
        constexpr auto maxPiece = std::numeric_limits<Piece>::max();
        Piece value = 0;
        for (const auto c : piece)
        {
            if (!juce::CharacterFunctions::isDigit (c))
                break;
            const auto digit = static_cast<Piece> (c - '0');
            // Same test as value * 10 + digit > max, done without computing it, so the result
            // saturates before it could wrap.
            if (value > (maxPiece - digit) / radix)
                return maxPiece;
            value = value * radix + digit;
        }
        return value;
    }

    // Every "." splits, so empty pieces count; an empty text has no pieces at all.
    std::vector<Piece> piecesOf (const juce::String& version)
    {
        std::vector<Piece> pieces;
        if (version.isEmpty())
            return pieces;

        int start = 0;
        for (;;)
        {
            const auto dot = version.indexOfChar (start, '.');
            // Only leading digits count, so a current-version piece such as 2-beta reads as 2, and
            // 1..3 gives the pieces 1, 0, 3.
            pieces.push_back (pieceValue (version.substring (start, dot < 0 ? version.length() : dot)));
            if (dot < 0)
                return pieces;
            start = dot + 1;
        }
    }
} // namespace

bool isNewerVersion (const juce::String& reply, const juce::String& currentVersion)
{
    if (!reply.containsOnly ("0123456789."))
        return false;

    const auto server = piecesOf (reply);
    const auto current = piecesOf (currentVersion);
    const auto common = std::min (server.size(), current.size());

    for (size_t i = 0; i < common; ++i)
        if (server[i] != current[i])
            return server[i] > current[i];

    // When the common part is equal, the next reply piece decides: 1.2.1 against 1.2 is newer,
    // 1.2.0 against 1.2 is not, and a shorter reply never is.
    return server.size() > common && server[common] > 0;
}
} // namespace ql
