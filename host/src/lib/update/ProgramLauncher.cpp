#include "ProgramLauncher.h"

#include <cstring>
#include <spawn.h>

extern char** environ;

namespace Cbt {

Result<void> start_program(std::string const& program, std::vector<std::string> const& arguments)
{
    std::vector<std::string> owned;
    owned.reserve(arguments.size() + 1);
    owned.push_back(program);
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: the installer must not end with the host's process group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    int const status = posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (status != 0)
        return Error::unavailable("the installer " + program + " could not be started: " + std::strerror(status));
    return {};
}

}
