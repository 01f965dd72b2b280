/*
 * Decides whether a bridge message may run an operation, by comparing the window label and page
 * origin with the granted ones and then looking for the operation's name in a fixed list.
 */
#include "Grant.h"

#include "Identity.h"
#include "Url.h"

#include <algorithm>

namespace Cbt {

OperationGrant::OperationGrant(std::string window_label, std::string origin, std::vector<std::string> operations)
    : m_window_label(std::move(window_label))
    , m_origin(std::move(origin))
    , m_operations(std::move(operations))
{
}

OperationGrant const& OperationGrant::main_window_grant()
{
    // Built once, on first use. An operation needs its name here as well as a registration with
    // the Bridge; without the name it is refused before the registration is looked up.
    static OperationGrant const grant {
        std::string(main_window_settings().label),
        std::string(app_origin),
        {
            "plugin:process|restart",
            "plugin:updater|check",
            "plugin:updater|download_and_install",
            "plugin:updater|download",
            "plugin:updater|install",
            "plugin:resources|close",
            "plugin:opener|open_url",
            "plugin:answers|can_save",
            "plugin:answers|save_to_file",
        },
    };
    return grant;
}

bool OperationGrant::contains(std::string_view operation) const
{
    // Names match as whole strings, with no prefixes or wildcards.
    return std::find(m_operations.begin(), m_operations.end(), operation) != m_operations.end();
}

Result<void> OperationGrant::check_sender(BridgeSender const& sender) const
{
    // Both must match: the right window showing a page of another origin is refused, and so is the
    // right origin in another window.
    if (sender.window_label != m_window_label || url_origin(sender.page_uri) != m_origin)
        return Error::refused("native operations are available only to the app's own page");
    return {};
}

Result<void> OperationGrant::check(BridgeSender const& sender, std::string_view operation) const
{
    // Repeats the sender check, so this method holds on its own even when the caller has not
    // called check_sender.
    TRY(check_sender(sender));
    if (!contains(operation))
        return Error::refused("operation " + std::string(operation) + " is not allowed");
    return {};
}

}
