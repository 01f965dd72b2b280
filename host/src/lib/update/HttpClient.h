#pragma once

#include "Result.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Cbt {

struct HttpClientSettings {
    std::string user_agent;
    // PEM certificates to trust instead of the system's: a test build trusts only its own
    // authority. Empty means the system's store.
    std::string trusted_certificates_pem;
};

struct HttpGet {
    std::string url;
    // Whole header lines ("Accept: application/json").
    std::vector<std::string> headers;
    // For the whole exchange; none means only the stall guard applies.
    std::optional<std::chrono::milliseconds> timeout;
};

// The final answer's status line and announced size, after any redirects.
struct HttpAnswerHead {
    long status { 0 };
    std::optional<std::uint64_t> content_length;
};

// What the receiver of a streamed body is told; an error from either stops the transfer and is
// what the request then fails with.
struct HttpBodyReceiver {
    std::function<Result<void>(HttpAnswerHead const&)> head;
    std::function<Result<void>(std::span<std::uint8_t const>)> piece;
};

// Plain HTTPS GETs for the updater over libcurl: HTTPS only (redirects too), redirects followed,
// certificates and host names checked. One transfer per call; safe to use from several threads.
class HttpClient {
public:
    explicit HttpClient(HttpClientSettings);

    // Sends the GET and streams the body to `receiver`. The head is reported once before the first
    // piece, or after the transfer when the body was empty. Fails when the request fails outright
    // (no network, name not found, TLS), when a receiver refuses, or when `cancelled` becomes true.
    Result<HttpAnswerHead> get(HttpGet const&, HttpBodyReceiver const&, std::atomic<bool> const* cancelled = nullptr) const;

    // The whole body of a small answer; a body past `limit` bytes fails the request.
    struct Answer {
        long status { 0 };
        std::string body;
    };
    Result<Answer> get_small(HttpGet const&, std::size_t limit, std::atomic<bool> const* cancelled = nullptr) const;

    // Header lines may not carry line breaks (they would add headers of their own) and need a name.
    static bool is_valid_header_line(std::string_view);

private:
    HttpClientSettings m_settings;
};

}
