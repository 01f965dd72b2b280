// The parts of the HTTP client that are the same over every platform's transport.
#include "HttpClient.h"

namespace Cbt {

// "Accept: application/json" passes; "Accept" fails for want of a colon and ": x" for want of a
// name.
bool HttpClient::is_valid_header_line(std::string_view line)
{
    auto const colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    for (char c : line) {
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    }
    // The name must be visible ASCII, while the value may hold spaces and other bytes. Where char
    // is signed, bytes from 0x80 up are negative and fail the first test.
    for (char c : line.substr(0, colon)) {
        if (c <= ' ' || c >= 127)
            return false;
    }
    return true;
}

Result<HttpClient::Answer> HttpClient::get_small(HttpGet const& request, std::size_t limit, std::atomic<bool> const* cancelled) const
{
    Answer answer;
    auto too_large = [&] { return Error::refused("the answer from " + request.url + " is larger than " + std::to_string(limit) + " bytes"); };
    HttpBodyReceiver receiver {
        .head = [&](HttpAnswerHead const& head) -> Result<void> {
            // Stops an answer that announces too much before any of it is stored; one that
            // announces no size is caught by the piece check below.
            if (head.content_length && *head.content_length > limit)
                return too_large();
            return {};
        },
        .piece = [&](std::span<std::uint8_t const> piece) -> Result<void> {
            // The body never grows past `limit`, so the subtraction cannot wrap.
            if (piece.size() > limit - answer.body.size())
                return too_large();
            answer.body.append(reinterpret_cast<char const*>(piece.data()), piece.size());
            return {};
        },
    };
    auto head = TRY(get(request, receiver, cancelled));
    answer.status = head.status;
    return answer;
}

}
