#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace Cbt {

enum class RecoveryAction { Reload,
    ShowStoppedPage,
    LeaveAsIs };

// What the host does when the process showing the page ends unasked. A reload brings the UI back
// where it was (its state is in local storage, its route in the address), so that is the first
// answer. A page that ends its process every time it loads would reload for ever, with the
// student looking at a flickering window; past a few reloads a minute the host shows a page of
// its own that says so and lets the student try again.
class PageRecovery {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t reload_limit = 3;
    static constexpr std::chrono::seconds reload_window { 60 };

    // `showing_stopped_page`: the page that ended was the host's own stopped page. That page
    // reloads within the same limit, but is never replaced by itself.
    RecoveryAction page_process_ended(Clock::time_point now, bool showing_stopped_page);

private:
    // The times of the reloads still inside the window, oldest first.
    std::deque<Clock::time_point> m_reloads;
};

// The host's stopped page, served at this path of the app origin whatever the UI holds.
constexpr std::string_view stopped_page_path = "/_host/page-stopped";

// The address of the stopped page for a page that was showing `page_uri`: its "Try again" goes
// back to that page's path when it was one of the app's, otherwise to the start.
std::string stopped_page_address(std::string_view page_uri);

bool is_stopped_page_address(std::string_view uri);

}
