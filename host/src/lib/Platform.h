#pragma once

#include "AssetRequest.h"
#include "Grant.h"
#include "Identity.h"
#include "PageClose.h"
#include "Result.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Cbt {

// The running executable, found when the host started (it may be replaced on disk by an update
// later), and the arguments it was started with, the program name first.
struct HostProcess {
    std::filesystem::path executable;
    std::vector<std::string> arguments;
};

// Answers one bridge call exactly once. Copies share the answer: the first answer wins and later
// ones are ignored. If every copy is dropped unanswered, the caller gets an error instead of a
// promise that never settles.
class Responder {
public:
    using Callback = std::function<void(Result<std::string>)>;

    explicit Responder(Callback);

    // The result is JSON text.
    void answer(Result<std::string>);
    // For operations that end the process: the caller is never answered.
    void never_answer();
    bool answered() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

enum class NavigationKind { SameView,
    NewWindow };
enum class NavigationDecision { Allow,
    Refuse };

// Scripts added to every page of the main window before its own scripts.
struct PageScripts {
    std::string bridge_handler_name;
    std::string bridge_script;
    std::string link_script;
};

// What the platform asks of the application; the platform glue decides nothing itself.
class PlatformClient {
public:
    virtual ~PlatformClient() = default;

    virtual Result<ServedAsset> serve_app_request(std::string_view uri) = 0;
    virtual void handle_bridge_message(BridgeSender const&, std::string_view message, Responder) = 0;
    virtual NavigationDecision decide_navigation(std::string_view uri, NavigationKind) = 0;
    // The process showing the page ended without being asked to; `page_uri` is the address the
    // page was showing.
    virtual void page_process_ended(std::string_view page_uri) = 0;
    // The user closed the window, or the system asked the program to end.
    virtual void close_requested() = 0;
};

// The seam between the display-free application and a desktop web-view toolkit. One
// implementation per platform folder.
class Platform {
public:
    virtual ~Platform() = default;

    // Creates the one window and the web view filling it, with its persistent profile, the app
    // origin's scheme and the page scripts. An error here is fatal to the host.
    virtual Result<void> create_main_window(WindowSettings const&, AppIdentity const&, PageScripts const&, PlatformClient&) = 0;
    virtual void load(std::string_view url) = 0;
    virtual void reload() = 0;
    virtual void run_main_loop() = 0;
    virtual void quit_main_loop() = 0;
    // Ends the main loop once the page has run `close.script` to its end or `close.bound` has
    // passed, whichever comes first. Platforms without a page to ask end at once.
    virtual void quit_after_page_finishes(PageClose const&) { quit_main_loop(); }
    // Safe to call from any thread; the task runs on the main loop.
    virtual void post_to_main_loop(std::function<void()>) = 0;
    virtual void open_external_url(std::string const& url, std::function<void(Result<void>)> done) = 0;
    // Asks the user for a folder (a removable drive, usually) over the window; `done` gets the
    // folder, or nothing when the user cancelled. Platforms that cannot ask answer with an error.
    virtual void choose_folder(std::string const& title, std::function<void(Result<std::optional<std::filesystem::path>>)> done)
    {
        (void)title;
        done(Error::unavailable("this platform cannot ask for a folder"));
    }
    // Hands one message to the page's channel; sequence numbers let the page keep order and drop
    // repeats.
    virtual void send_channel_message(std::uint64_t channel, std::uint64_t sequence, std::string message_json) = 0;
    virtual void destroy_main_window() = 0;
    // Starts this executable again with the arguments it was started with.
    virtual Result<void> relaunch() = 0;
    virtual HostProcess host_process() const { return {}; }
    // The clock the application's time limits are measured on.
    virtual std::chrono::steady_clock::time_point now() const { return std::chrono::steady_clock::now(); }
    virtual void show_fatal_error(std::string_view message) = 0;
};

}
