/*
 * Checks isNewerVersion against "1.2.2" with a table of replies. Parts are compared numerically,
 * missing parts count as zero, and any stray character, space or doubled dot refuses the reply.
 */
#include "ql/update/VersionCheck.h"

#include <gtest/gtest.h>

TEST (VersionCheck, ComparesTheServiceReplyWithTheCurrentVersion)
{
    struct Case
    {
        const char* reply;
        bool newer;
    };
    const Case cases[] = {
        { "1.2.3", true },      { "1.3.0", true },
        { "2", true },          { "1.2.2.1", true },
        { "1.10", true },       { "01.2.3", true },
        { "1.2.2", false },     { "1.2.1", false },
        { "1.1.9", false },     { "1.2", false },
        { "1.2.2.0", false },   { "", false },
        { "1.2.2 ", false },    { "1.2.2\n", false },
        { "v1.3", false },      { "<html>", false },
        { "1.2.2.0.5", false }, { "1..3", false },
        { "1.3.", true },       { ".", false },
        { "1.2.2.", false },    { "99999999999999999999999", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ql::isNewerVersion (c.reply, "1.2.2"), c.newer) << '"' << c.reply << '"';
}
