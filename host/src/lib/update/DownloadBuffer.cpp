/*
 * Gathers the pieces of a download up to a limit and builds JSON progress events for them; the
 * announced size can be checked before the first piece is appended.
 */
#include "DownloadBuffer.h"

#include <string>

namespace Cbt {

namespace {

    Error too_large(std::uint64_t limit)
    {
        return Error::refused("the update download is larger than " + std::to_string(limit) + " bytes");
    }

}

Result<void> DownloadBuffer::check_announced_size() const
{
    if (m_content_length && *m_content_length > m_limit)
        return too_large(m_limit);
    return {};
}

Result<std::vector<nlohmann::json>> DownloadBuffer::append(std::span<std::uint8_t const> piece)
{
    // m_bytes never grows past m_limit, so the subtraction cannot wrap. With a limit of 100 and 90
    // bytes held, a piece of 10 fits and one of 11 is refused.
    if (piece.size() > m_limit - m_bytes.size()) {
        m_bytes = {};
        return too_large(m_limit);
    }
    std::vector<nlohmann::json> events;
    if (!m_started) {
        m_started = true;
        events.push_back({ { "event", "Started" }, { "data", { { "contentLength", m_content_length ? nlohmann::json(*m_content_length) : nlohmann::json(nullptr) } } } });
    }
    m_bytes.insert(m_bytes.end(), piece.begin(), piece.end());
    events.push_back({ { "event", "Progress" }, { "data", { { "chunkLength", piece.size() } } } });
    return events;
}

nlohmann::json DownloadBuffer::finish()
{
    return { { "event", "Finished" } };
}

}
