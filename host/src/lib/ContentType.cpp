/*
 * Picks the content type of an asset from its leading bytes and, when these match no known
 * signature, from the suffix of the requested path. An empty view from the signature step is what
 * passes control on to the suffix step. The views returned point at string literals, so they stay
 * valid after the bytes and path are gone.
 */
#include "ContentType.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace Cbt {

namespace {

    bool starts_with(std::span<std::uint8_t const> bytes, std::initializer_list<std::uint8_t> prefix)
    {
        // The size is compared first so that std::equal does not read past the end of short or
        // empty input.
        return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
    }

    struct SuffixType {
        std::string_view suffix;
        std::string_view type;
    };

    // Suffixes are written in lower case without the dot, because the lookup compares them with a
    // lowercased suffix that has none.
    constexpr std::array suffix_types {
        SuffixType { "css", "text/css" },
        SuffixType { "html", "text/html" },
        SuffixType { "htm", "text/html" },
        SuffixType { "js", "text/javascript" },
        SuffixType { "mjs", "text/javascript" },
        SuffixType { "json", "application/json" },
        SuffixType { "map", "application/json" },
        SuffixType { "svg", "image/svg+xml" },
        SuffixType { "txt", "text/plain" },
        SuffixType { "ico", "image/vnd.microsoft.icon" },
        SuffixType { "png", "image/png" },
        SuffixType { "jpg", "image/jpeg" },
        SuffixType { "jpeg", "image/jpeg" },
        SuffixType { "woff", "font/woff" },
        SuffixType { "woff2", "font/woff2" },
        SuffixType { "ttf", "font/ttf" },
        SuffixType { "wasm", "application/wasm" },
    };

}

std::string_view content_type_by_signature(std::span<std::uint8_t const> bytes)
{
    if (starts_with(bytes, { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' }))
        return "image/png";
    if (starts_with(bytes, { 0xff, 0xd8, 0xff }))
        return "image/jpeg";
    // ICONDIR: reserved 0, type 1 (icon), then a non-zero image count.
    if (bytes.size() >= 6 && starts_with(bytes, { 0x00, 0x00, 0x01, 0x00 }) && (bytes[4] | bytes[5]) != 0)
        return "image/vnd.microsoft.icon";
    if (starts_with(bytes, { 'w', 'O', 'F', '2' }))
        return "font/woff2";
    if (starts_with(bytes, { 'w', 'O', 'F', 'F' }))
        return "font/woff";
    if (starts_with(bytes, { 0x00, 0x01, 0x00, 0x00 }) || starts_with(bytes, { 't', 'r', 'u', 'e' }))
        return "font/ttf";
    return {};
}

std::string_view content_type_by_suffix(std::string_view path)
{
    auto const last_slash = path.rfind('/');
    // Only the last path segment counts, so a dot in a folder name is ignored: "/v1.2/exam" gives
    // "exam", which has no suffix and is a page.
    std::string_view const name = last_slash == std::string_view::npos ? path : path.substr(last_slash + 1);
    auto const dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return "text/html";
    // The text after the last dot decides: "app.min.JS" gives "js". A name ending in a dot gives
    // an empty suffix, which matches no entry.
    std::string suffix(name.substr(dot + 1));
    // Taking unsigned char matters, because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (auto const& entry : suffix_types) {
        if (entry.suffix == suffix)
            return entry.type;
    }
    return "application/octet-stream";
}

std::string_view content_type_for(std::span<std::uint8_t const> bytes, std::string_view requested_path)
{
    if (auto type = content_type_by_signature(bytes); !type.empty())
        return type;
    return content_type_by_suffix(requested_path);
}

}
