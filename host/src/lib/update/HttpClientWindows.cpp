// The Windows transport of HttpClient.h: WinHTTP, so requests use the system's certificate store
// and its proxy settings like every other program on the computer.
#include "HttpClient.h"

#include "windows/WideText.h"

#include <windows.h>

#include <winhttp.h>

#include <memory>

namespace Cbt {

namespace {

    // As the other transport: a connection that makes no progress for this long is given up, so a
    // stalled download never holds the updater (or the host's exit) for ever.
    constexpr int stall_milliseconds = 60'000;
    constexpr int connect_timeout_milliseconds = 30'000;
    constexpr DWORD max_redirects = 10;

    struct InternetHandleDeleter {
        void operator()(void* handle) const { WinHttpCloseHandle(handle); }
    };
    using InternetHandle = std::unique_ptr<void, InternetHandleDeleter>;

    // Turns the calling thread's last Windows error into an Error that names the failed step, so
    // it has to be called right after the function that failed.
    Error transport_error(HttpGet const& request, char const* step)
    {
        // Read first, because the calls below may overwrite it.
        DWORD const code = GetLastError();
        std::string detail;
        wchar_t* text = nullptr;
        // WinHTTP's own error texts are kept in winhttp.dll, so that module is searched before the
        // system's table. FormatMessageW allocates the text itself and LocalFree gives it back;
        // with no text found the pointer stays null, which LocalFree accepts.
        DWORD const length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        if (length)
            detail = utf8_text({ text, length });
        LocalFree(text);
        // System messages usually end in a line break, which would otherwise land in the middle of
        // an error shown or logged as one line.
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r' || detail.back() == ' '))
            detail.pop_back();
        if (detail.empty())
            detail = "WinHTTP error " + std::to_string(code);
        return Error::unavailable("error sending request for url (" + request.url + "): " + step + ": " + detail);
    }

    // Reads one header as text and converts it to a number. "1048576" gives 1048576; a missing
    // header, text too long for the buffer, or stray characters as in "12a" give nothing.
    std::optional<std::uint64_t> query_number(HINTERNET request, DWORD query)
    {
        wchar_t buffer[32] = {};
        // WinHTTP counts this size in bytes, not in characters.
        DWORD size = sizeof buffer;
        if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, buffer, &size, WINHTTP_NO_HEADER_INDEX))
            return std::nullopt;
        wchar_t* end = nullptr;
        auto const value = std::wcstoull(buffer, &end, 10);
        if (end == buffer || *end != L'\0')
            return std::nullopt;
        return value;
    }

}

// Opens nothing: get creates its own session each time, so calls on several threads share just the
// settings, which they only read.
HttpClient::HttpClient(HttpClientSettings settings)
    : m_settings(std::move(settings))
{
}

Result<HttpAnswerHead> HttpClient::get(HttpGet const& request, HttpBodyReceiver const& receiver, std::atomic<bool> const* cancelled) const
{
    // The Windows build trusts the system's store only; a build that names its own authority is a
    // Linux test build.
    if (!m_settings.trusted_certificates_pem.empty())
        return Error::internal("the Windows build trusts only the system's certificate store");
    // All lines are checked before a session is opened, so a bad one never leads to a connection.
    for (auto const& line : request.headers) {
        if (!is_valid_header_line(line))
            return Error::invalid_input("not a valid header line: " + line);
    }

    auto const url = wide_text(request.url);
    URL_COMPONENTS parts {};
    parts.dwStructSize = sizeof parts;
    // A length of -1 asks WinHttpCrackUrl to point into `url` instead of copying. The parts are
    // then not null-terminated, which is why the strings below are built with their lengths.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts))
        return Error::invalid_input("not a valid address: " + request.url);
    // Releases come over HTTPS only; the redirect policy below keeps a redirect there too.
    if (parts.nScheme != INTERNET_SCHEME_HTTPS)
        return Error::invalid_input("error sending request for url (" + request.url + "): only HTTPS addresses are fetched");
    std::wstring const host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    // The session, connection and request handles are closed in reverse order of declaration on
    // every return: the request first, the session last.
    InternetHandle session(WinHttpOpen(wide_text(m_settings.user_agent).c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session)
        return transport_error(request, "opening a session");
    // The four limits set below are for name lookup, connecting, sending and receiving. Without a
    // timeout they are 30, 30, 60 and 60 seconds; a timeout of 45 seconds gives 30, 30, 45 and 45,
    // and one of 5 seconds gives 5 for each.
    int const total = request.timeout ? static_cast<int>(request.timeout->count()) : stall_milliseconds;
    int const stall = std::min(total, stall_milliseconds);
    WinHttpSetTimeouts(session.get(), std::min(total, connect_timeout_milliseconds), std::min(total, connect_timeout_milliseconds), stall, stall);
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    WinHttpSetOption(session.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    DWORD redirects = max_redirects;
    WinHttpSetOption(session.get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);

    InternetHandle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection)
        return transport_error(request, "connecting");
    InternetHandle handle(WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!handle)
        return transport_error(request, "opening the request");
    for (auto const& line : request.headers) {
        auto const header = wide_text(line);
        // With both flags a header not yet present is added and one already there is replaced, so
        // of two lines with the same name the later one wins.
        if (!WinHttpAddRequestHeaders(handle.get(), header.c_str(), static_cast<DWORD>(header.size()), WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
            return transport_error(request, "adding a header");
    }
    auto const is_cancelled = [&] { return cancelled && cancelled->load(); };
    if (!WinHttpSendRequest(handle.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        return transport_error(request, "sending");
    // Waits for the answer's head, with redirects already followed, and must succeed before the
    // headers can be queried below.
    if (!WinHttpReceiveResponse(handle.get(), nullptr))
        return transport_error(request, "receiving the answer");

    HttpAnswerHead head;
    // A status that cannot be read is reported as 0.
    head.status = static_cast<long>(query_number(handle.get(), WINHTTP_QUERY_STATUS_CODE).value_or(0));
    head.content_length = query_number(handle.get(), WINHTTP_QUERY_CONTENT_LENGTH);
    bool head_reported = false;
    auto report_head = [&]() -> Result<void> {
        if (head_reported)
            return {};
        // Set before the receiver is called, so the head is reported once whatever the receiver
        // answers.
        head_reported = true;
        return receiver.head(head);
    };

    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        // Looked at before each read, so a cancel takes effect once the read in progress returns.
        if (is_cancelled())
            return Error::unavailable("the request was cancelled");
        DWORD read = 0;
        if (!WinHttpReadData(handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read))
            return transport_error(request, "reading the answer");
        // A successful read of zero bytes marks the end of the body.
        if (read == 0)
            break;
        TRY(report_head());
        // The span points into `buffer`, which the next read overwrites, so a receiver must copy
        // what it wants to keep. An error from it leaves the function here, and closing the
        // handles abandons the rest of the body.
        TRY(receiver.piece({ buffer.data(), read }));
    }
    // An empty body never reached the receiver.
    TRY(report_head());
    // An HTTP error status such as 404 also ends here as a normal answer; callers have to check
    // `status` themselves.
    return head;
}

}
