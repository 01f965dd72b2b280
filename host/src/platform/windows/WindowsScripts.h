#pragma once

#include <string_view>

namespace Cbt::Windows {

// The page side of WebView2's messages for the bridge (transport.js, compiled in as text).
extern std::string_view const windows_transport_script;

}
