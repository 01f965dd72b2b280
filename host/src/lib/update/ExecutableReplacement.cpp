/*
 * Installs a new executable by staging it as a temporary file and renaming that over the old one.
 * Once the staged file exists, a step that fails, up to and including the rename, goes through
 * discard, which deletes that file and returns the error. On Windows the call ends in an error and
 * writes nothing.
 */
#include "ExecutableReplacement.h"

#include "UpdateHandles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Cbt {

#ifndef _WIN32
namespace {

    Error failed(std::string what, std::filesystem::path const& path, int error)
    {
        return Error::unavailable(what + " " + path.string() + ": " + std::strerror(error));
    }

}
#endif

bool is_elf_executable(std::span<std::uint8_t const> bytes)
{
    static constexpr std::uint8_t magic[] = { 0x7f, 'E', 'L', 'F' };
    // The size is tested first so that memcmp never reads past a shorter input.
    return bytes.size() >= sizeof magic && std::memcmp(bytes.data(), magic, sizeof magic) == 0;
}

Result<void> replace_executable(std::span<std::uint8_t const> bytes, std::filesystem::path const& installed)
{
    if (!is_elf_executable(bytes))
        return Error::invalid_input("invalid updater binary format");
#ifdef _WIN32
    // A Windows copy is updated by its setup program; the running executable is locked anyway.
    static_cast<void>(installed);
    return Error::refused("a Windows copy is updated by its setup program, never by replacing its executable");
#else
    auto const folder = installed.parent_path();
    // The file is staged in the same folder because rename cannot cross file systems. For "app"
    // the pattern is ".app-update-XXXXXX", and mkstemp overwrites the X's with the name it chose.
    std::string staged_name(".");
    staged_name.append(installed.filename().string()).append("-update-XXXXXX");
    std::string pattern = (folder / staged_name).string();
    FileDescriptor file(mkstemp(pattern.data()));
    if (!file.is_valid())
        return failed("cannot write the new version beside", installed, errno);
    std::filesystem::path const staged = pattern;
    auto discard = [&](Error error) -> Result<void> {
        std::error_code ignored;
        std::filesystem::remove(staged, ignored);
        return error;
    };

    std::size_t written = 0;
    // write may take fewer bytes than asked, so each turn continues from `written`; a call
    // interrupted by a signal is repeated.
    while (written < bytes.size()) {
        auto const n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return discard(failed("cannot write", staged, errno));
        written += static_cast<std::size_t>(n);
    }
    // mkstemp gives the file no execute permission, so it is added here.
    if (fchmod(file.get(), 0755) != 0)
        return discard(failed("cannot make executable", staged, errno));
    // Must come before the rename: otherwise a power cut could leave the installed name on
    // contents that never reached the disk.
    if (fsync(file.get()) != 0)
        return discard(failed("cannot flush", staged, errno));
    if (!file.close())
        return discard(failed("cannot finish", staged, errno));
    if (std::rename(staged.c_str(), installed.c_str()) != 0)
        return discard(failed("cannot replace", installed, errno));
    // The rename itself reaches the disk with the folder.
    if (FileDescriptor directory(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); directory.is_valid())
        fsync(directory.get());
    // The new version is in place by now, so a failed flush of the folder is not reported.
    return {};
#endif
}

}
