#pragma once

#include "Result.h"

#include <string>
#include <vector>

namespace Cbt {

// Starts a program on its own, the way a desktop shell's "open" does: found on PATH when the name
// has no folder, in a session of its own so it outlives the host that started it, and not waited
// for. Used to hand over to an installer just before the host ends.
Result<void> start_program(std::string const& program, std::vector<std::string> const& arguments);

}
