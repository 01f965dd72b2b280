#pragma once

#include "HttpClient.h"
#include "Installer.h"
#include "Result.h"
#include "UpdateCheck.h"
#include "UpdateSettings.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace Cbt {

// Everything the updater needs to know about the running copy.
struct UpdaterSetup {
    UpdateSettings settings;
    std::string product_name;
    std::string current_version;
    // The executable the Linux build replaces, unless the package tool owns it (then a release of
    // the package is handed to that tool); the Windows build hands over to a setup program.
    std::filesystem::path installed_executable;
    // Where installers are unpacked or written.
    std::filesystem::path temporary_parent;
    // The running host's own arguments, handed on so the new version starts with them.
    std::vector<std::string> host_arguments;
    std::optional<std::string> system_root;
};

struct UpdateCheckRequest {
    // Extra header lines for the check's request.
    std::vector<std::string> headers;
    std::optional<std::chrono::milliseconds> timeout;
};

// What the host does once an update is installed.
enum class HandOver {
    // The new executable is in place (written by the host, or by the package tool): start it
    // and end this process.
    Restart,
    // A setup program took over: end this process; the setup program starts the new version.
    Exit,
};

// The updater's operations, free of any window: the check, the verified download and the install.
// Updates and downloads are kept under numeric handles until the process ends. Safe to call from
// worker threads; cancel() stops transfers in flight when the host is closing.
class Updater {
public:
    explicit Updater(UpdaterSetup);

    // Null, or the update record (with its new handle `rid`) when a newer release exists.
    Result<nlohmann::json> check(UpdateCheckRequest const&);

    using EventSink = std::function<void(nlohmann::json const&)>;
    // Downloads the update's installer, reporting "Started", "Progress" and "Finished" to `events`,
    // and verifies its signature. Gives the handle of the verified bytes; bytes that fail are
    // dropped.
    Result<std::uint64_t> download(std::uint64_t update_rid, EventSink const& events);
    // Installs verified bytes of an update; the bytes are released either way.
    Result<HandOver> install(std::uint64_t update_rid, std::uint64_t bytes_rid);
    Result<HandOver> download_and_install(std::uint64_t update_rid, EventSink const& events);

    // Releases an update record or a verified download held under `rid`.
    Result<void> release(std::uint64_t rid);

    void cancel() { m_cancelled = true; }

    UpdaterSetup const& setup() const { return m_setup; }

private:
    Result<UpdateRecord> find_update(std::uint64_t rid);

    UpdaterSetup m_setup;
    HttpClient m_http;
    std::atomic<bool> m_cancelled { false };
    std::mutex m_mutex;
    std::uint64_t m_next_rid { 1 };
    std::map<std::uint64_t, UpdateRecord> m_updates;
    std::map<std::uint64_t, std::vector<std::uint8_t>> m_downloads;
};

// The User-Agent of the updater's requests: product, version and platform.
std::string updater_user_agent(std::string_view product_name, std::string_view version, UpdateTarget const&);

}
