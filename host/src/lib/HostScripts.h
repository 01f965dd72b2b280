#pragma once

#include <string_view>

namespace Cbt {

// The page's name for the host's script message handler.
constexpr std::string_view bridge_handler_name = "cbtBridge";

// The marker and bridge script, and the link hand-off script; generated from scripts/*.js.
extern std::string_view const bridge_script_source;
extern std::string_view const link_script_source;
// The page shown when the app's page keeps ending its process; generated from
// scripts/page-stopped.html.
extern std::string_view const stopped_page_source;

}
