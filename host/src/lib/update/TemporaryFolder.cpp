/*
 * Makes a uniquely named folder and ties its removal to the life of one object. An empty path
 * means the object owns nothing; moving from it, keeping the folder and removing it all leave that
 * state, so a folder has one owner at most.
 */
#include "TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#ifdef _WIN32
#include "FileCreation.h"

#include <random>
#endif

namespace Cbt {

Result<TemporaryFolder> TemporaryFolder::create(std::filesystem::path const& parent, std::string_view prefix)
{
#ifdef _WIN32
    // Windows' C runtime has no mkdtemp: the same, by hand. The folder is made, never found, so a
    // name taken by someone else is simply tried again with other characters.
    static constexpr char characters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    // The range includes both ends, and sizeof counts the closing null: 63 - 2 = 61, the index of
    // the last of 62 characters.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof characters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(prefix);
        for (int i = 0; i < 6; ++i)
            name += characters[pick(random)];
        auto const path = parent / name;
        if (create_private_folder(path))
            return TemporaryFolder(path);
        // Only a taken name is worth another try.
        if (errno != EEXIST)
            break;
    }
    return Error::unavailable("could not create a temporary folder in " + parent.string() + ": " + std::strerror(errno));
#else
    // mkdtemp replaces the X's in place, so afterwards this string holds the real path.
    auto pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return Error::unavailable("could not create a temporary folder in " + parent.string() + ": " + std::strerror(errno));
    return TemporaryFolder(std::filesystem::path(pattern));
#endif
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : m_path(std::exchange(other.m_path, {}))
{
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept
{
    // Without this test, a self-move would delete the folder it should keep.
    if (this != &other) {
        remove();
        m_path = std::exchange(other.m_path, {});
    }
    return *this;
}

TemporaryFolder::~TemporaryFolder()
{
    remove();
}

std::filesystem::path TemporaryFolder::keep()
{
    return std::exchange(m_path, {});
}

void TemporaryFolder::remove()
{
    if (m_path.empty())
        return;
    // Runs from the destructor, so a failed removal is dropped instead of thrown.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    m_path.clear();
}

}
