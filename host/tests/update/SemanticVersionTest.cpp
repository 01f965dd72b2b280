/*
 * Checks version parsing, printing and ordering against tables of example texts. Accepted texts
 * must print back unchanged, and the ordering tests parse their texts first, so they rest on the
 * parsing rules checked in the first test.
 */
#include "SemanticVersion.h"

#include <gtest/gtest.h>

using namespace Cbt;

TEST(SemanticVersion, ParsesValidVersionsAndRefusesTheRest)
{
    // Each number has to fit in 64 unsigned bits: 18446744073709551615 is accepted and one more is
    // refused. A leading zero is refused in the three main numbers and in a numeric pre-release
    // part, so 1.0.2-01 fails, while hyphens may stand anywhere in a part, as in x-y-z.--.
    struct Row {
        std::string_view text;
        bool valid;
        std::string_view shown;
    } const rows[] = {
        { "1.0.2", true, "1.0.2" },
        { "0.0.0", true, "0.0.0" },
        { "1.0.3-beta.2", true, "1.0.3-beta.2" },
        { "1.0.3-0.3.7", true, "1.0.3-0.3.7" },
        { "1.0.3-x-y-z.--", true, "1.0.3-x-y-z.--" },
        { "1.0.3+build.5", true, "1.0.3+build.5" },
        { "1.0.3-rc.1+exp.sha.5114f85", true, "1.0.3-rc.1+exp.sha.5114f85" },
        { "18446744073709551615.0.0", true, "18446744073709551615.0.0" },
        { "18446744073709551616.0.0", false, "" },
        { "1.0", false, "" },
        { "1.0.2.3", false, "" },
        { "v1.0.2", false, "" },
        { "01.0.2", false, "" },
        { "1.0.02", false, "" },
        { "1.0.2-01", false, "" },
        { "1.0.2-", false, "" },
        { "1.0.2-beta..1", false, "" },
        { "1.0.2+", false, "" },
        { "1.0.2-be ta", false, "" },
        { "1.-1.2", false, "" },
        { " 1.0.2", false, "" },
        { "", false, "" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.text));
        auto const version = SemanticVersion::parse(row.text);
        // A row that goes the wrong way ends the test here, before value() is read from a failed
        // parse.
        ASSERT_EQ(version.is_error(), !row.valid);
        if (row.valid) {
            EXPECT_EQ(version.value().to_string(), row.shown);
        }
    }
}

TEST(SemanticVersion, PrecedenceFollowsNumbersThenPreRelease)
{
    // Each row: a < b.
    struct Row {
        // The pre-release rows show numeric parts compared as numbers (9 before 10, which text
        // order would reverse), numbers before words, and a shorter list before a longer one that
        // begins the same way.
        std::string_view lower;
        std::string_view higher;
    } const rows[] = {
        { "1.0.2", "1.0.3" },
        { "1.0.9", "1.0.10" },
        { "1.9.9", "1.10.0" },
        { "1.99.99", "2.0.0" },
        { "1.0.2-beta", "1.0.2" },
        { "1.0.0-alpha", "1.0.0-alpha.1" },
        { "1.0.0-alpha.1", "1.0.0-alpha.beta" },
        { "1.0.0-alpha.beta", "1.0.0-beta" },
        { "1.0.0-beta", "1.0.0-beta.2" },
        { "1.0.0-beta.2", "1.0.0-beta.11" },
        { "1.0.0-beta.11", "1.0.0-rc.1" },
        { "1.0.0-rc.1", "1.0.0" },
        { "1.0.0-9", "1.0.0-10" },
        { "1.0.0-10", "1.0.0-a" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.lower) + " < " + std::string(row.higher));
        auto const lower = SemanticVersion::parse(row.lower).value();
        auto const higher = SemanticVersion::parse(row.higher).value();
        EXPECT_EQ(compare_precedence(lower, higher), std::strong_ordering::less);
        // Asking in both directions catches a comparison that answers less whatever it is given.
        EXPECT_EQ(compare_precedence(higher, lower), std::strong_ordering::greater);
    }
}

TEST(SemanticVersion, BuildMetadataDoesNotOrder)
{
    auto const plain = SemanticVersion::parse("1.0.2").value();
    auto const built = SemanticVersion::parse("1.0.2+20261213").value();
    // The two differ in text but rank the same, so a rebuild of a version is not newer than it.
    EXPECT_EQ(compare_precedence(plain, built), std::strong_ordering::equal);
    EXPECT_EQ(compare_precedence(plain, plain), std::strong_ordering::equal);
}
