/*
 * Asks command_line_answer what to print for different argument lists, where no answer means that
 * the host starts normally. The decision rests on the first argument alone, and it must match an
 * option exactly. The lists here leave out the program name.
 */
#include "CommandLine.h"
#include "Identity.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Cbt;

TEST(CommandLine, OnlyHelpAndVersionAreAnswered)
{
    // The whole version line with its newline, used both as the answer to --version and as the
    // required ending of the help text.
    auto const version = "TAV CBT " + std::string(app_version()) + "\n";
    struct Row {
        char const* name;
        std::vector<char const*> arguments;
        std::optional<std::string> starts_with; // none: the host runs normally
    };
    Row const rows[] = {
        { "no arguments", {}, std::nullopt },
        { "version", { "--version" }, version },
        { "help", { "--help" }, "Usage: tav-cbt [--help | --version]\n\nTAV CBT is the desktop client for computer-based school exams" },
        { "short help", { "-h" }, "Usage: tav-cbt" },
        { "only the first argument decides", { "--restarted", "--version" }, std::nullopt },
        { "a later argument is ignored", { "--version", "--help" }, version },
        { "not a prefix", { "--versions" }, std::nullopt },
        { "an unknown option is left alone", { "--fullscreen=no" }, std::nullopt },
        { "a null first argument", { nullptr }, std::nullopt },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const answer = command_line_answer(row.arguments);
        // Compares presence before content, so a row that expects no answer fails if any text
        // comes back, even an empty one.
        ASSERT_EQ(answer.has_value(), row.starts_with.has_value());
        if (answer) {
            // Only the beginning is compared, which lets the help rows give just the opening of a
            // longer text.
            EXPECT_TRUE(answer->starts_with(*row.starts_with)) << *answer;
        }
    }
    auto const help = command_line_answer(std::vector<char const*> { "--help" });
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->ends_with(version)) << "the help names the version too";
}
