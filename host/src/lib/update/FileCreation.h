#pragma once

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Cbt {

// Creates a new file for writing and gives its descriptor (-1 with errno set on failure). An
// existing file, or on POSIX a link in its place, is refused: the updater writes only into
// folders it has just made. `mode` is the POSIX permission; Windows files carry none (the folder's
// access list applies) and are opened in binary mode, which Windows' C runtime does not default to.
inline int create_new_file(std::filesystem::path const& path, unsigned mode)
{
#ifdef _WIN32
    static_cast<void>(mode);
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
#else
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
#endif
}

// Makes one folder only its owner may use (false with errno set on failure).
inline bool create_private_folder(std::filesystem::path const& path)
{
#ifdef _WIN32
    return ::_wmkdir(path.c_str()) == 0;
#else
    return ::mkdir(path.c_str(), 0700) == 0;
#endif
}

// Whether the path is a real folder, not a link to one.
inline bool is_real_folder(std::filesystem::path const& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::directory;
}

}
