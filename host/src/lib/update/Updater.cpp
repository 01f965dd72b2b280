/*
 * Takes an update from the check, through a download with a verified signature, to the install,
 * with numeric handles joining the steps. check() stores the record it found and hands out its
 * handle; download() looks that record up and stores the verified bytes under a second handle;
 * install() takes both. The two maps and the handle counter share one mutex, which is not held
 * during a transfer, so release() can run meanwhile. A step that fails returns early through TRY
 * and stores nothing.
 */
#include "Updater.h"

#include "DownloadBuffer.h"
#include "ExecutableReplacement.h"
#include "Minisign.h"
#include "PackageInstall.h"
#include "ProgramLauncher.h"
#include "ReleaseManifest.h"

namespace Cbt {

// Spaces separate the products of a User-Agent, so the name's own spaces become hyphens: "My App",
// "1.2.0" on Linux gives "My-App/1.2.0 (linux-x86_64)".
std::string updater_user_agent(std::string_view product_name, std::string_view version, UpdateTarget const& target)
{
    std::string product;
    for (char c : product_name)
        product.push_back(c == ' ' ? '-' : c);
    return product + "/" + std::string(version) + " (" + target.operating_system + "-" + target.processor + ")";
}

namespace {

    // Settles the target before the setup is stored, so the User-Agent, the check and the branch
    // taken in install() agree on it.
    UpdaterSetup with_resolved_target(UpdaterSetup setup)
    {
        setup.settings.target = resolve_update_target(setup.settings.target, setup.installed_executable, setup.settings.package_database);
        return setup;
    }

}

// The argument is moved from in the first initialiser, so the HTTP client reads m_setup instead.
// That relies on m_setup being declared before m_http in the class.
Updater::Updater(UpdaterSetup setup)
    : m_setup(with_resolved_target(std::move(setup)))
    , m_http(HttpClientSettings {
          .user_agent = updater_user_agent(m_setup.product_name, m_setup.current_version, m_setup.settings.target),
          .trusted_certificates_pem = m_setup.settings.trusted_certificates_pem,
      })
{
}

Result<nlohmann::json> Updater::check(UpdateCheckRequest const& request)
{
    UpdateCheckSettings settings {
        .endpoints = m_setup.settings.endpoints,
        .current_version = m_setup.current_version,
        .target = m_setup.settings.target,
        // Never from the page: any script in it could otherwise offer an older signed release.
        .downgrades = Downgrades::Refused,
    };
    auto fetch = [&](std::string const& url) -> Result<EndpointAnswer> {
        HttpGet get { .url = url, .headers = request.headers, .timeout = request.timeout };
        get.headers.push_back("Accept: application/json");
        // The status is passed on with the body rather than judged here, so a refusal by one
        // endpoint reaches check_for_update() as an answer, not as a failed request.
        auto answer = TRY(m_http.get_small(get, max_release_manifest_size, &m_cancelled));
        return EndpointAnswer { .status = answer.status, .body = std::move(answer.body) };
    };
    auto update = TRY(check_for_update(settings, fetch));
    if (!update)
        return nlohmann::json(nullptr);
    std::lock_guard lock(m_mutex);
    auto const rid = m_next_rid++;
    // The JSON is made before the record moves into the map; the other way round it would describe
    // an emptied record.
    auto record = update->to_json(rid);
    m_updates.emplace(rid, std::move(*update));
    return record;
}

// Returns a copy, so the caller can go on without the lock even if release() drops the record
// meanwhile.
Result<UpdateRecord> Updater::find_update(std::uint64_t rid)
{
    std::lock_guard lock(m_mutex);
    auto const found = m_updates.find(rid);
    if (found == m_updates.end())
        return Error::not_found("no update is held under handle " + std::to_string(rid));
    return found->second;
}

Result<std::uint64_t> Updater::download(std::uint64_t update_rid, EventSink const& events)
{
    auto const update = TRY(find_update(update_rid));
    // Empty until the answer's head arrives, because the buffer is built from the announced
    // length.
    std::optional<DownloadBuffer> buffer;
    HttpBodyReceiver receiver {
        .head = [&](HttpAnswerHead const& head) -> Result<void> {
            if (head.status < 200 || head.status > 299)
                return Error::unavailable("Download request failed with status: " + std::to_string(head.status));
            buffer.emplace(head.content_length);
            return buffer->check_announced_size();
        },
        .piece = [&](std::span<std::uint8_t const> piece) -> Result<void> {
            for (auto const& event : TRY(buffer->append(piece)))
                events(event);
            return {};
        },
    };
    HttpGet get { .url = update.download.url, .headers = { "Accept: application/octet-stream" }, .timeout = std::nullopt };
    TRY(m_http.get(get, receiver, &m_cancelled));
    // This event goes out before the signature check, so a listener can see the transfer end and
    // still get an error from this call.
    events(buffer->finish());

    auto bytes = buffer->release_bytes();
    if (m_setup.settings.public_key.empty())
        return Error::refused("this build has no release signer's key, so it installs nothing");
    TRY(verify_minisign_download(bytes, m_setup.settings.public_key, update.download.signature));

    // Bytes get a handle only after verification; install() relies on that and does not verify
    // them again.
    std::lock_guard lock(m_mutex);
    auto const rid = m_next_rid++;
    m_downloads.emplace(rid, std::move(bytes));
    return rid;
}

Result<HandOver> Updater::install(std::uint64_t update_rid, std::uint64_t bytes_rid)
{
    auto const update = TRY(find_update(update_rid));
    std::vector<std::uint8_t> bytes;
    {
        std::lock_guard lock(m_mutex);
        auto const found = m_downloads.find(bytes_rid);
        if (found == m_downloads.end())
            return Error::not_found("no verified download is held under handle " + std::to_string(bytes_rid));
        // Moving the bytes out and erasing the entry under one lock makes the handle good for one
        // attempt. After a failed install the update has to be downloaded again.
        bytes = std::move(found->second);
        m_downloads.erase(found);
    }

    if (m_setup.settings.target.installer_kind == InstallerKind::Deb) {
        // The package tool owns the executable: it installs the new package in its own way
        // (dependencies, its list of files, the desktop entry) while this process keeps running
        // from the old file, and the host restarts into what it installed once it has finished.
        // A refusal (the administrator's password not given, a failed install) reaches the page
        // with the installed copy untouched.
        auto package = TRY(prepare_package(bytes, m_setup.settings.package_database.package, update.version, m_setup.temporary_parent));
        auto const command = TRY(package_install_command(m_setup.settings.package_install_command, package.path));
        TRY(run_program(command.program, command.arguments));
        return HandOver::Restart;
    }

    if (m_setup.settings.target.operating_system != "windows") {
        // Here the download is the executable itself, not a package or an installer.
        TRY(replace_executable(bytes, m_setup.installed_executable));
        return HandOver::Restart;
    }

    auto installer = TRY(prepare_installer(bytes, { m_setup.product_name, update.version }, m_setup.temporary_parent));
    auto const command = installer_command(installer.type, installer.path, m_setup.settings.install_mode, m_setup.host_arguments, m_setup.system_root);
    TRY(start_program(command.program, command.arguments));
    // The setup program runs from the folder after this process has ended.
    installer.folder.keep();
    return HandOver::Exit;
}

Result<void> Updater::release(std::uint64_t rid)
{
    // Updates and downloads draw from one counter, so a handle is in at most one map and both can
    // be tried: with update 1 and download 2, release(2) erases 0 + 1 entries.
    std::lock_guard lock(m_mutex);
    if (m_updates.erase(rid) + m_downloads.erase(rid) == 0)
        return Error::not_found("nothing is held under handle " + std::to_string(rid));
    return {};
}

Result<HandOver> Updater::download_and_install(std::uint64_t update_rid, EventSink const& events)
{
    auto const bytes_rid = TRY(download(update_rid, events));
    return install(update_rid, bytes_rid);
}

}
