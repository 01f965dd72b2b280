#pragma once

#include <string>
#include <string_view>

namespace Cbt {

// Windows' own calls take UTF-16; the host's text is UTF-8 everywhere else.
std::wstring wide_text(std::string_view utf8);
std::string utf8_text(std::wstring_view wide);

}
