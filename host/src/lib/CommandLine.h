#pragma once

#include <optional>
#include <span>
#include <string>

namespace Cbt {

// The host takes no settings from its command line. It only says what it is when asked with
// "--help" or "--version" (as a package's programs are expected to), before any window opens;
// every other argument is left alone and handed on at a restart as before.
// `arguments` are the arguments after the program name. Gives the text to print and exit with
// status 0, or nothing to run normally.
std::optional<std::string> command_line_answer(std::span<char const* const> arguments);

}
