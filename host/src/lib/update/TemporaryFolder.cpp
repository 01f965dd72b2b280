#include "TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Cbt {

Result<TemporaryFolder> TemporaryFolder::create(std::filesystem::path const& parent, std::string_view prefix)
{
    auto pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return Error::unavailable("could not create a temporary folder in " + parent.string() + ": " + std::strerror(errno));
    return TemporaryFolder(std::filesystem::path(pattern));
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : m_path(std::exchange(other.m_path, {}))
{
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept
{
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
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    m_path.clear();
}

}
