/*
 * Feeds PageRecovery a timed series of page process endings and checks whether it reloads, shows
 * the stopped page or leaves things alone. The decision depends on earlier reloads, so the endings
 * of a row must be played in order on one object. The other tests cover the stopped page's
 * address: how it is built from the page that failed, and how it is recognised again.
 */
#include "PageRecovery.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Cbt;
using namespace std::chrono_literals;

namespace {

constexpr auto R = RecoveryAction::Reload;
constexpr auto S = RecoveryAction::ShowStoppedPage;
constexpr auto L = RecoveryAction::LeaveAsIs;

// The time is an offset from the start of the row and must not go backwards, since each decision
// looks back at the earlier reloads.
struct Ending {
    std::chrono::milliseconds at;
    // Changes the outcome once the limit is reached: an ordinary page is replaced by the stopped
    // page, but the stopped page itself is left as it is.
    bool on_stopped_page;
    RecoveryAction expected;
};

}

TEST(PageRecovery, ReloadsAFewTimesAMinuteThenShowsTheStoppedPage)
{
    // At most three reloads fit in a sliding window of 60 seconds. After reloads at 0, 20 and 40
    // s, an ending at 59.999 s still counts all three and stops, while at exactly 60 s the first
    // has aged out. Only reloads are counted: with reloads at 0, 1 and 2 s and a stop at 3 s, the
    // window at 60 s holds two, so one more is allowed; at 60.5 s it holds three again.
    struct Row {
        char const* name;
        std::vector<Ending> endings;
    } const rows[] = {
        { "one ending reloads", { { 0s, false, R } } },
        { "three in a second reload, the fourth stops", { { 0ms, false, R }, { 300ms, false, R }, { 600ms, false, R }, { 900ms, false, S } } },
        { "the fourth just inside the minute stops", { { 0s, false, R }, { 20s, false, R }, { 40s, false, R }, { 59'999ms, false, S } } },
        { "the fourth a minute after the first reloads", { { 0s, false, R }, { 20s, false, R }, { 40s, false, R }, { 60s, false, R } } },
        { "a page that ends its process every 10 s keeps stopping once the limit is reached",
            { { 0s, false, R }, { 10s, false, R }, { 20s, false, R }, { 30s, false, S }, { 40s, true, L }, { 50s, true, L } } },
        { "a refused reload takes no place in the window: the first reload ages out, and one more is allowed",
            { { 0s, false, R }, { 1s, false, R }, { 2s, false, R }, { 3s, false, S }, { 60s, false, R }, { 60'500ms, false, S } } },
        { "endings spread over minutes always reload", { { 0s, false, R }, { 61s, false, R }, { 122s, false, R }, { 183s, false, R }, { 244s, false, R } } },
        { "the stopped page reloads itself within the same limit, and is never replaced by itself",
            { { 0s, true, R }, { 1s, true, R }, { 2s, true, R }, { 3s, true, L } } },
    };
    // The clock is passed in, so minutes of endings are tested without waiting.
    auto const start = PageRecovery::Clock::time_point(1000h);
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // A new object for each row, so no reloads carry over from the row before.
        PageRecovery recovery;
        for (auto const& ending : row.endings) {
            SCOPED_TRACE(ending.at.count());
            EXPECT_EQ(recovery.page_process_ended(start + ending.at, ending.on_stopped_page), ending.expected);
        }
    }
}

TEST(PageRecovery, StoppedPageLeadsBackToTheAppsOwnPathOnly)
{
    // Only the path is carried over; query and fragment are dropped. It is then encoded once more,
    // with slashes kept: "/a%20b&c=d" becomes "/a%2520b%26c%3Dd", so "&" and "=" cannot be taken
    // for part of the outer query. A path starting with two slashes is left out, because as a link
    // it would name another host. The stopped page is not carried over either, so it cannot lead
    // back to itself.
    struct Row {
        std::string_view page;
        std::string_view expected;
    } const rows[] = {
        { "cbt://localhost/exam", "cbt://localhost/_host/page-stopped?from=/exam" },
        { "cbt://localhost/my-results/s-1?tab=2#top", "cbt://localhost/_host/page-stopped?from=/my-results/s-1" },
        { "cbt://localhost/a%20b&c=d", "cbt://localhost/_host/page-stopped?from=/a%2520b%26c%3Dd" },
        { "cbt://localhost/", "cbt://localhost/_host/page-stopped?from=/" },
        { "cbt://localhost", "cbt://localhost/_host/page-stopped" },
        { "cbt://localhost//evil.example/x", "cbt://localhost/_host/page-stopped" },
        { "cbt://localhost/_host/page-stopped?from=/exam", "cbt://localhost/_host/page-stopped" },
        { "https://example.org/exam", "cbt://localhost/_host/page-stopped" },
        { "about:blank", "cbt://localhost/_host/page-stopped" },
        { "", "cbt://localhost/_host/page-stopped" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.page));
        EXPECT_EQ(stopped_page_address(row.page), row.expected);
    }
}

TEST(PageRecovery, KnowsItsOwnPage)
{
    // A query does not matter, but the scheme does: the same host and path under https is not the
    // app's page.
    struct Row {
        std::string_view uri;
        bool expected;
    } const rows[] = {
        { "cbt://localhost/_host/page-stopped", true },
        { "cbt://localhost/_host/page-stopped?from=/exam", true },
        { "cbt://localhost/exam", false },
        { "https://localhost/_host/page-stopped", false },
        { "", false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.uri));
        EXPECT_EQ(is_stopped_page_address(row.uri), row.expected);
    }
}
