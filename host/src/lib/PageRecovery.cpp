/*
 * Decides what follows when the page's process ends, and builds and recognises the address of the
 * stopped page. PageRecovery keeps the times of recent reloads between calls.
 */
#include "PageRecovery.h"

#include "Identity.h"
#include "Url.h"

namespace Cbt {

namespace {

    // Everything but the unreserved characters and "/" is encoded, so the path is one query value.
    std::string encode_query_value(std::string_view text)
    {
        // The loop takes each byte as unsigned, so the shift gives an index from 0 to 15: a space,
        // 0x20, becomes "%20".
        static constexpr char hex[] = "0123456789ABCDEF";
        std::string encoded;
        for (unsigned char const c : text) {
            bool const plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
            if (plain) {
                encoded += static_cast<char>(c);
            } else {
                encoded += '%';
                encoded += hex[c >> 4];
                encoded += hex[c & 0xF];
            }
        }
        return encoded;
    }

}

RecoveryAction PageRecovery::page_process_ended(Clock::time_point now, bool showing_stopped_page)
{
    // The oldest time is in front, so dropping stops at the first one still inside the window;
    // this needs calls with times that do not go back. After reloads at 0, 10 and 20 seconds, an
    // end at 30 finds three and gets no reload, while one at 60 drops the first and reloads.
    while (!m_reloads.empty() && now - m_reloads.front() >= reload_window)
        m_reloads.pop_front();
    if (m_reloads.size() < reload_limit) {
        m_reloads.push_back(now);
        return RecoveryAction::Reload;
    }
    return showing_stopped_page ? RecoveryAction::LeaveAsIs : RecoveryAction::ShowStoppedPage;
}

std::string stopped_page_address(std::string_view page_uri)
{
    std::string address = std::string(app_origin) + std::string(stopped_page_path);
    // A page of another origin gets the plain address, so its path is not carried along as the
    // place to return to.
    if (url_origin(page_uri) != app_origin)
        return address;
    auto const path = url_path(page_uri);
    // A path of the app's own (not the stopped page, not one that names another host).
    if (path.empty() || path.front() != '/' || path.starts_with("//") || path == stopped_page_path)
        return address;
    return address + "?from=" + encode_query_value(path);
}

bool is_stopped_page_address(std::string_view uri)
{
    // The origin is compared too, since another site could use the same path.
    return url_origin(uri) == app_origin && url_path(uri) == stopped_page_path;
}

}
