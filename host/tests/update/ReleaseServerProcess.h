/*
 * Runs a Node release server as a child process and records what it is asked. The constructor
 * spawns it with pipes on its standard input and output, then waits until a reader thread has
 * parsed a line that carries the port. Lines without a port are kept as JSON requests, so the port
 * and the request list are shared between the reader and the test under one mutex. The destructor
 * closes the child's input, reaps the child and then joins the reader, which ends when the child's
 * output closes.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Cbt::Testing {

// The release server as a child process; it ends when its standard input closes.
class ReleaseServer {
public:
    explicit ReleaseServer(std::filesystem::path const& folder, bool stranger = false)
    {
        int in[2], out[2];
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // A child holding the write end of its own input would never see end of file when the
        // parent closes its copy.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> command { "node", CBT_RELEASE_SERVER, folder.string() };
        if (stranger)
            command.push_back("--stranger");
        std::vector<char*> argv;
        for (auto& part : command)
            argv.push_back(part.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawnp(&m_pid, "node", &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops the child's ends. If it kept the output's write end open, the reader
        // would never reach end of file and the destructor's join would hang.
        close(in[0]);
        close(out[1]);
        m_stdin = in[1];
        m_reader = std::thread([this, fd = out[0]] { read_lines(fd); });
        std::unique_lock lock(m_mutex);
        // m_ended ends the wait early when the child exits without naming a port, instead of after
        // the full 20 seconds.
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_port != 0 || m_ended; });
        EXPECT_NE(m_port, 0) << "the release server did not start";
    }

    ~ReleaseServer()
    {
        close(m_stdin);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_reader.join();
    }

    std::string url(std::string_view path) const { return "https://127.0.0.1:" + std::to_string(m_port) + std::string(path); }

    std::vector<nlohmann::json> requests()
    {
        // The list is copied out under the lock because the reader may append to it at any moment.
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void read_lines(int fd)
    {
        std::string pending;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) {
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end = 0;
            // One read may bring several lines or part of one; an unfinished line stays in pending
            // until its rest arrives.
            while ((end = pending.find('\n')) != std::string::npos) {
                auto line = nlohmann::json::parse(pending.substr(0, end));
                pending.erase(0, end + 1);
                std::lock_guard lock(m_mutex);
                if (line.contains("port"))
                    m_port = line["port"].get<int>();
                else
                    m_requests.push_back(std::move(line));
                m_changed.notify_all();
            }
        }
        close(fd);
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }

    pid_t m_pid { 0 };
    int m_stdin { -1 };
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_port { 0 };
    bool m_ended { false };
    std::vector<nlohmann::json> m_requests;
};

}
