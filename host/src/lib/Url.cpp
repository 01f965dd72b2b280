/*
 * Splits addresses as plain text and decides from the parts whether one may be opened outside the
 * program. url_scheme is the base: url_origin builds on it, and is_openable_external_url uses
 * both. url_path works alone and looks for the colon itself, without checking that the scheme is
 * valid.
 */
#include "Url.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Cbt {

namespace {

    std::string lower(std::string_view text)
    {
        std::string result(text);
        // std::tolower is undefined for negative values, hence the unsigned char.
        std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return result;
    }

}

std::optional<std::string> url_scheme(std::string_view url)
{
    auto const colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0])))
        return {};
    for (char c : url.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return lower(url.substr(0, colon));
}

std::optional<std::string> url_origin(std::string_view url)
{
    auto scheme = url_scheme(url);
    if (!scheme)
        return {};
    std::string_view rest = url.substr(scheme->size() + 1);
    if (!rest.starts_with("//"))
        return {};
    rest.remove_prefix(2);
    std::string_view const authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos || authority.find('\\') != std::string_view::npos)
        return {};
    return *scheme + "://" + lower(authority);
}

// The result points into the storage behind `url`, which must outlive it.
std::string_view url_path(std::string_view url)
{
    auto const scheme_end = url.find(':');
    if (scheme_end == std::string_view::npos)
        return {};
    std::string_view rest = url.substr(scheme_end + 1);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        auto const path_start = rest.find_first_of("/?#");
        rest = path_start == std::string_view::npos ? std::string_view {} : rest.substr(path_start);
    }
    return rest.substr(0, rest.find_first_of("?#"));
}

bool is_openable_external_url(std::string_view url)
{
    static constexpr std::array<std::string_view, 4> schemes { "http", "https", "mailto", "tel" };
    if (url.empty() || url.size() > 8192)
        return false;
    for (char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and be refused as control
        // characters without this cast.
        auto const byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f)
            return false;
    }
    auto const scheme = url_scheme(url);
    if (!scheme || std::find(schemes.begin(), schemes.end(), *scheme) == schemes.end())
        return false;
    // Web addresses also need a host part, so "http:foo" is refused; mailto and tel have none and
    // pass on their scheme.
    if (*scheme == "http" || *scheme == "https")
        return url_origin(url).has_value();
    return true;
}

}
