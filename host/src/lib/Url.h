#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Cbt {

// The lower-cased scheme of an absolute address ("https" for "HTTPS://x"), or nothing when the
// text does not start with a valid scheme followed by ":".
std::optional<std::string> url_scheme(std::string_view url);

// "scheme://host[:port]" of a hierarchical address, lower-cased, or nothing when the address has
// no authority or carries user information (which could disguise the host).
std::optional<std::string> url_origin(std::string_view url);

// The path of a hierarchical address as written (still percent-encoded), without query or
// fragment; empty when there is none.
std::string_view url_path(std::string_view url);

// Links handed to the desktop's default handler: http, https, mailto and tel only, with no
// control characters or spaces that a handler's command line could mistake for separators.
bool is_openable_external_url(std::string_view url);

}
