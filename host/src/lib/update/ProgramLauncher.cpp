/*
 * Starts other programs in two ways: one waits for the program and turns its exit into a result,
 * the other returns once the program has been launched. Both build the same null-terminated
 * argument array and pass on the host's environment.
 */
#include "ProgramLauncher.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace Cbt {

namespace {

    struct ArgumentVector {
        std::vector<std::string> owned;
        std::vector<char*> argv;
    };

    // The pointers are taken only once the owned strings are all in place, as growing that vector
    // would move them. Moving the result keeps them valid; a copy would still point into the
    // original's strings.
    ArgumentVector argument_vector(std::string const& program, std::vector<std::string> const& arguments)
    {
        ArgumentVector vector;
        vector.owned.reserve(arguments.size() + 1);
        vector.owned.push_back(program);
        vector.owned.insert(vector.owned.end(), arguments.begin(), arguments.end());
        for (auto& argument : vector.owned)
            vector.argv.push_back(argument.data());
        vector.argv.push_back(nullptr);
        return vector;
    }

}

Result<void> run_program(std::string const& program, std::vector<std::string> const& arguments)
{
    auto vector = argument_vector(program, arguments);
    pid_t child = 0;
    // The spawn call returns its error number instead of setting errno, so that value goes to
    // strerror.
    if (int const status = posix_spawnp(&child, program.c_str(), nullptr, nullptr, vector.argv.data(), environ); status != 0)
        return Error::unavailable("the package tool " + program + " could not be started: " + std::strerror(status));
    int status = 0;
    // A signal handled by the host can interrupt the wait, which is then simply repeated.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return Error::unavailable("the package tool " + program + " could not be waited for: " + std::strerror(errno));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    if (WIFEXITED(status))
        return Error::unavailable("the package tool " + program + " ended with status " + std::to_string(WEXITSTATUS(status)) + "; nothing was updated");
    return Error::unavailable("the package tool " + program + " was ended by signal " + std::to_string(WTERMSIG(status)) + "; nothing was updated");
}

Result<void> start_program(std::string const& program, std::vector<std::string> const& arguments)
{
    auto vector = argument_vector(program, arguments);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: the installer must not end with the host's process group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    int const status = posix_spawnp(&child, program.c_str(), nullptr, &attributes, vector.argv.data(), environ);
    // Released before the status is examined, so both outcomes free it.
    posix_spawnattr_destroy(&attributes);
    if (status != 0)
        return Error::unavailable("the installer " + program + " could not be started: " + std::strerror(status));
    return {};
}

}
