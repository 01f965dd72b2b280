/*
 * Stands in for the real platform in tests: it notes each request in public members and answers at
 * once with values the test has set. Work posted to the main loop is the exception, as it stays in
 * a locked queue until drain runs it on the calling thread. AnswerLog does the same recording job
 * for Responder answers. Time stands still unless the test moves clock.
 */
#pragma once

#include "Platform.h"

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Cbt::Testing {

// Records what the application asks of the platform; tasks posted to the main loop wait until the
// test drains them, as the real loop would run them later.
class FakePlatform final : public Platform {
public:
    struct ChannelMessage {
        std::uint64_t channel;
        std::uint64_t sequence;
        std::string json;
    };

    // A failed creation returns before anything is recorded, so client stays null and the settings
    // keep their defaults.
    Result<void> create_main_window(WindowSettings const& settings, AppIdentity const&, PageScripts const& scripts, PlatformClient& client) override
    {
        if (fail_window_creation)
            return Error::unavailable("no web view");
        created_settings = settings;
        created_scripts = scripts;
        // The parameter hides the member of the same name, hence this->. Only the address is kept,
        // so the client must outlive any use the test makes of it.
        this->client = &client;
        return {};
    }
    void load(std::string_view url) override { loaded.emplace_back(url); }
    void reload() override { ++reload_count; }
    // Returns as soon as the callback does and runs no posted tasks; a callback that needs them
    // must call drain itself.
    void run_main_loop() override
    {
        if (while_running)
            while_running();
    }
    void quit_main_loop() override { ++quit_count; }
    // There is no page to wait for, so the quit follows at once and quit_count goes up along with
    // the recorded close.
    void quit_after_page_finishes(PageClose const& close) override
    {
        closes.push_back(close);
        quit_main_loop();
    }
    void post_to_main_loop(std::function<void()> task) override
    {
        // Worker threads post here while the test thread may be draining, so the queue needs the
        // lock.
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    void open_external_url(std::string const& url, std::function<void(Result<void>)> done) override
    {
        opened.push_back(url);
        // The callback runs before this function returns, so callers see the result without a
        // drain.
        done({});
    }
    void choose_folder(std::string const& title, std::function<void(Result<std::optional<std::filesystem::path>>)> done) override
    {
        folder_titles.push_back(title);
        done(chosen_folder);
    }
    void send_channel_message(std::uint64_t channel, std::uint64_t sequence, std::string json) override
    {
        // Not locked, unlike posting: this is meant to be reached from the main loop, on the
        // thread that calls drain.
        channel_messages.push_back({ channel, sequence, std::move(json) });
    }
    void destroy_main_window() override { }
    Result<void> relaunch() override { return {}; }
    HostProcess host_process() const override { return process; }
    std::chrono::steady_clock::time_point now() const override { return clock; }
    void show_fatal_error(std::string_view message) override { fatal_errors.emplace_back(message); }

    // Runs posted tasks, including ones they post, until none is left.
    std::size_t drain()
    {
        std::size_t ran = 0;
        for (;;) {
            std::function<void()> task;
            {
                // The lock covers only taking the task out. It must be free again before the task
                // runs, because a task may post another one and locking a std::mutex twice on one
                // thread is undefined behaviour.
                std::lock_guard lock(m_mutex);
                if (m_tasks.empty())
                    return ran;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // A task that posts a new one extends the loop, so one that always reposts itself
            // would keep drain from returning.
            task();
            ++ran;
        }
    }

    HostProcess process;
    // Moved on by the test; starts at an arbitrary fixed point.
    std::chrono::steady_clock::time_point clock { std::chrono::hours(1000) };
    bool fail_window_creation { false };
    std::function<void()> while_running;
    // Null until create_main_window succeeds; not owned.
    PlatformClient* client { nullptr };
    WindowSettings created_settings {};
    PageScripts created_scripts {};
    std::vector<std::string> loaded;
    std::vector<std::string> opened;
    // What choose_folder answers: a folder, nothing (the user cancelled), or an error.
    Result<std::optional<std::filesystem::path>> chosen_folder { std::optional<std::filesystem::path>() };
    std::vector<std::string> folder_titles;
    std::vector<ChannelMessage> channel_messages;
    std::vector<std::string> fatal_errors;
    int quit_count { 0 };
    std::vector<PageClose> closes;
    int reload_count { 0 };

private:
    // Guards m_tasks and nothing else; the recording members are plain data.
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
};

// Collects the answers a Responder gives.
struct AnswerLog {
    std::vector<Result<std::string>> answers;

    Responder responder()
    {
        // The responder keeps a pointer to this log, so the log must stay in place and outlive it,
        // including any error sent when the responder is destroyed unanswered.
        return Responder([this](Result<std::string> answer) { answers.push_back(std::move(answer)); });
    }
};

}
