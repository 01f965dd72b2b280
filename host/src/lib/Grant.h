#pragma once

#include "Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace Cbt {

// Who sent a bridge message: the window whose web view received it and the address of the page
// shown in that view at the time.
struct BridgeSender {
    std::string window_label;
    std::string page_uri;
};

// The native operations the UI may invoke, and from where. Anything outside it is refused before
// any operation code runs.
class OperationGrant {
public:
    OperationGrant(std::string window_label, std::string origin, std::vector<std::string> operations);

    // The grant of the main window's page at the app origin.
    static OperationGrant const& main_window_grant();

    // Only the page of the granted window at the granted origin may invoke anything.
    Result<void> check_sender(BridgeSender const&) const;
    Result<void> check(BridgeSender const&, std::string_view operation) const;
    bool contains(std::string_view operation) const;

private:
    std::string m_window_label;
    std::string m_origin;
    std::vector<std::string> m_operations;
};

}
