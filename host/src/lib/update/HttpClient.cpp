/*
 * Fetches one address over HTTPS with libcurl and streams the body to a receiver. get sets up a
 * fresh handle for each call and then blocks in curl_easy_perform, which calls receive_piece and
 * watch_progress along the way. Both reach the state of the call through a Transfer on get's
 * stack, which holds the receiver, the cancel flag, the head once it is known and a refusal if
 * there was one. An HTTP error status such as 404 is not a failure here: it comes back in the head
 * and its body is streamed like any other.
 */
#include "HttpClient.h"

#include "UpdateHandles.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace Cbt {

namespace {

    // A connection that makes no progress for this long is given up, so a stalled download never
    // holds the updater (or the host's exit) for ever.
    constexpr long stall_seconds = 60;
    constexpr long connect_timeout_seconds = 30;
    constexpr long max_redirects = 10;

    void initialise_curl_once()
    {
        // Clients may be built on several threads at once; call_once makes the others wait until
        // the first has finished the global set-up that curl needs before handles are used.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }

    struct Transfer {
        CURL* handle { nullptr };
        HttpBodyReceiver const* receiver { nullptr };
        std::atomic<bool> const* cancelled { nullptr };
        std::optional<HttpAnswerHead> head;
        std::optional<Error> refusal;

        HttpAnswerHead read_head() const
        {
            HttpAnswerHead head;
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &head.status);
            // curl gives -1 when the answer announced no size, which leaves content_length empty;
            // an announced 0 is kept as 0.
            curl_off_t length = -1;
            if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
                head.content_length = static_cast<std::uint64_t>(length);
            return head;
        }

        // Tells the receiver about the head the first time and does nothing after that. `head` is
        // set even when the receiver refuses, so get must look at `refusal` before it calls this
        // again.
        bool report_head()
        {
            if (head)
                return true;
            head = read_head();
            if (auto accepted = receiver->head(*head); accepted.is_error()) {
                refusal = accepted.release_error();
                return false;
            }
            return true;
        }
    };

    size_t receive_piece(char* data, size_t size, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*>(user);
        size_t const length = size * count;
        if (!transfer.report_head())
            return 0;
        auto accepted = transfer.receiver->piece({ reinterpret_cast<std::uint8_t const*>(data), length });
        if (accepted.is_error()) {
            // Returning fewer bytes than were given makes curl stop with a write error; the real
            // reason waits in `refusal` for get to return.
            transfer.refusal = accepted.release_error();
            return 0;
        }
        return length;
    }

    int watch_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto const& transfer = *static_cast<Transfer*>(user);
        // Non-zero aborts the transfer.
        return transfer.cancelled && transfer.cancelled->load() ? 1 : 0;
    }

}

HttpClient::HttpClient(HttpClientSettings settings)
    : m_settings(std::move(settings))
{
    initialise_curl_once();
}

Result<HttpAnswerHead> HttpClient::get(HttpGet const& request, HttpBodyReceiver const& receiver, std::atomic<bool> const* cancelled) const
{
    CurlPtr handle(curl_easy_init());
    if (!handle)
        return Error::internal("the HTTP client could not be started");
    CurlListPtr headers;
    for (auto const& line : request.headers) {
        if (!is_valid_header_line(line))
            return Error::invalid_input("not a valid header line: " + line);
        auto* appended = curl_slist_append(headers.get(), line.c_str());
        if (!appended)
            return Error::internal("out of memory for the request headers");
        // The append gives back the head of the list, which is the same pointer once the list has
        // an entry. Letting go of it first keeps reset from freeing the list still in use. When an
        // append fails, `headers` still owns the earlier lines.
        static_cast<void>(headers.release());
        headers.reset(appended);
    }

    Transfer transfer;
    transfer.handle = handle.get();
    transfer.receiver = &receiver;
    transfer.cancelled = cancelled;
    char error_text[CURL_ERROR_SIZE] = {};
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // Releases come over HTTPS only, and a redirect may not lead anywhere else.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, max_redirects);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_settings.trusted_certificates_pem.empty()) {
        curl_blob blob {
            .data = const_cast<char*>(m_settings.trusted_certificates_pem.data()),
            .len = m_settings.trusted_certificates_pem.size(),
            .flags = CURL_BLOB_COPY,
        };
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
        // Without this, curl could also accept authorities from its default certificate folder.
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(h, CURLOPT_USERAGENT, m_settings.user_agent.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // Worker threads must not be interrupted by signals meant for the process.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connect_timeout_seconds);
    // This and the next option work as a pair: the transfer is given up when it stays below 1 byte
    // a second for stall_seconds.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stall_seconds);
    if (request.timeout)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout->count()));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receive_piece);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // curl calls watch_progress only when this option is off, so cancelling depends on it.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watch_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    CURLcode const code = curl_easy_perform(h);
    // Checked before `code`, where a refusal shows up only as a general write error.
    if (transfer.refusal)
        return std::move(*transfer.refusal);
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return Error::unavailable("the request was cancelled");
    if (code != CURLE_OK) {
        // error_text is the more specific message, but curl may leave it empty; the general text
        // for the code is used then.
        std::string detail = error_text[0] ? error_text : curl_easy_strerror(code);
        return Error::unavailable("error sending request for url (" + request.url + "): " + detail);
    }
    // An empty body never reached the receiver.
    if (!transfer.report_head())
        return std::move(*transfer.refusal);
    return *transfer.head;
}

}
