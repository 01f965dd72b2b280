#pragma once

#include "Result.h"

#include <filesystem>
#include <string_view>

namespace Cbt {

// A folder made fresh for one use (never one that existed before, readable only by this user),
// removed with everything in it when its owner goes, unless kept.
class TemporaryFolder {
public:
    // Creates "<parent>/<prefix><six random characters>".
    static Result<TemporaryFolder> create(std::filesystem::path const& parent, std::string_view prefix);

    TemporaryFolder(TemporaryFolder&&) noexcept;
    TemporaryFolder& operator=(TemporaryFolder&&) noexcept;
    TemporaryFolder(TemporaryFolder const&) = delete;
    TemporaryFolder& operator=(TemporaryFolder const&) = delete;
    ~TemporaryFolder();

    std::filesystem::path const& path() const { return m_path; }
    // Leaves the folder on disk: an installer started from it still needs it.
    std::filesystem::path keep();

private:
    explicit TemporaryFolder(std::filesystem::path path)
        : m_path(std::move(path))
    {
    }
    void remove();

    std::filesystem::path m_path;
};

}
