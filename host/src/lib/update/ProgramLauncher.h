#pragma once

#include "Result.h"

#include <string>
#include <vector>

namespace Cbt {

// Starts a program on its own, the way a desktop shell's "open" does: found on PATH when the name
// has no folder, in a session of its own so it outlives the host that started it, and not waited
// for. Used to hand over to an installer just before the host ends.
Result<void> start_program(std::string const& program, std::vector<std::string> const& arguments);

// Runs a program (found on PATH when the name has no folder) and waits until it ends; anything but
// exit status 0 is an error naming the program and how it ended. Used for the package tool, which
// must have finished before the host restarts into what it installed.
Result<void> run_program(std::string const& program, std::vector<std::string> const& arguments);

}
