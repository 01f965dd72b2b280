#pragma once

#include "Result.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <vector>

namespace Cbt {

// Installers are tens of megabytes; a download past this is refused rather than held in memory.
inline constexpr std::uint64_t max_update_download_size = 512ull * 1024 * 1024;

// Collects a download in memory as its pieces arrive and names the progress events the caller
// sends for them: "Started" (with the announced size, or null) with the first piece, "Progress"
// for every piece, "Finished" once at the end. Independent of the HTTP client that feeds it.
class DownloadBuffer {
public:
    // `content_length` is the answer's Content-Length, when it had one.
    DownloadBuffer(std::optional<std::uint64_t> content_length, std::uint64_t limit = max_update_download_size)
        : m_content_length(content_length)
        , m_limit(limit)
    {
    }

    // Refuses at once an answer that announces more than the limit.
    Result<void> check_announced_size() const;

    // Appends one piece; returns the events it causes, in order. Past the limit the download is
    // refused and the bytes so far are dropped.
    Result<std::vector<nlohmann::json>> append(std::span<std::uint8_t const> piece);

    // The closing event.
    nlohmann::json finish();

    std::vector<std::uint8_t> const& bytes() const { return m_bytes; }
    std::vector<std::uint8_t> release_bytes() { return std::move(m_bytes); }

private:
    std::optional<std::uint64_t> m_content_length;
    std::uint64_t m_limit { 0 };
    std::vector<std::uint8_t> m_bytes;
    bool m_started { false };
};

}
