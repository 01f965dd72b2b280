/*
 * Answers an exact "--version", "--help" or "-h" with text to print, and gives nothing for other
 * arguments.
 */
#include "CommandLine.h"

#include "Identity.h"

#include <string_view>

namespace Cbt {

std::optional<std::string> command_line_answer(std::span<char const* const> arguments)
{
    // The first argument alone decides, as with most programs; later ones are not looked at.
    if (arguments.empty() || arguments.front() == nullptr)
        return std::nullopt;
    // Built only after the null test above, since a string_view must not be made from a null
    // pointer.
    std::string_view const first = arguments.front();
    auto const& identity = app_identity();
    // Shared by both answers, so the help text ends with the same line that "--version" prints.
    std::string const name_and_version = std::string(identity.product_name) + " " + std::string(identity.version) + "\n";
    if (first == "--version")
        return name_and_version;
    // The match is exact and case-sensitive: "--Help" or "--help=x" gives no answer.
    if (first == "--help" || first == "-h") {
        return "Usage: tav-cbt [--help | --version]\n"
               "\n"
            + std::string(identity.product_name)
            + " is the desktop client for computer-based school exams: a student signs in\n"
              "with a student ID and password, or a one-time exam code, and sits the papers the\n"
              "school has scheduled in one full-screen window. The exam server and the release\n"
              "address are fixed when the client is built; it reads no other options.\n"
              "\n"
              "  --help     show this text and exit\n"
              "  --version  show the version and exit\n"
              "\n"
            + name_and_version;
    }
    return std::nullopt;
}

}
