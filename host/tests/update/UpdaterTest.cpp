// The updater end to end over real HTTPS: a loopback release server with a certificate from the
// tests' own authority, manifests and downloads signed by the minisign tool with the fixture keys,
// and the Linux install step replacing an executable in a scratch folder.
#include "Updater.h"
#include "ProgramLauncher.h"
#include "ReleaseServerProcess.h"
#include "UpdateFixtures.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace Cbt;
using Cbt::Testing::ReleaseServer;
namespace fs = std::filesystem;

namespace {

std::string read_file(fs::path const& path)
{
    // A missing file reads as an empty string, so a comparison with expected contents fails
    // without an exception.
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

void write_file(fs::path const& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Looks the program up on the PATH, waits for it and gives its exit status, or -1 if it could not
// be started or was ended by a signal. The command must name at least the program, because argv[0]
// is what gets spawned.
int run(std::vector<std::string> command)
{
    // These pointers lead into the strings of command, which is taken by value so that they are
    // writable and stay alive until the spawn.
    std::vector<char*> argv;
    for (auto& part : command)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Signs `file` with a fixture key the way a release is signed; gives the Base64 of the signature
// file, as a release manifest carries it.
std::string sign(fs::path const& file, std::string_view key)
{
    auto const signature = file.string() + ".minisig";
    // The text after -t is minisign's trusted comment, which is signed along with the signature
    // itself. The signature file is written beside the signed file, so signing the same file again
    // would replace it.
    auto const status = run({ "minisign", "-S", "-s", std::string(CBT_UPDATE_FIXTURES) + "/" + std::string(key), "-m", file.string(), "-x", signature,
        "-t", "file:" + file.filename().string() });
    EXPECT_EQ(status, 0) << "minisign could not sign " << file;
    return base64_of(read_file(signature));
}

struct Events {
    std::vector<nlohmann::json> seen;
    Updater::EventSink sink()
    {
        // The sink holds a pointer to this object, so the Events must outlive the download that
        // reports to it.
        return [this](nlohmann::json const& event) { seen.push_back(event); };
    }
    std::uint64_t received() const
    {
        // Adding up the chunk lengths lets a test compare the total with the file's size, which
        // shows a chunk that was lost or reported twice.
        std::uint64_t total = 0;
        for (auto const& event : seen) {
            if (event["event"] == "Progress")
                total += event["data"]["chunkLength"].get<std::uint64_t>();
        }
        return total;
    }
};

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/cbt-updater-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "release");
        fs::create_directories(m_root / "installed");
        m_installed = m_root / "installed" / "tav-cbt";
        // Octal 177 is the byte 0x7F, so the text begins with the four bytes that mark an ELF
        // file. The rest is plain words, which is enough because the tests compare this file and
        // do not run it.
        write_file(m_installed, "\177ELF the version that is installed now");
        // Sets the execute bit, which the replacement test expects to find on the new file as
        // well.
        fs::permissions(m_installed, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path release(std::string_view name) const { return m_root / "release" / name; }

    // The system's package tool as this test stands it in: it records its arguments and a copy of
    // the package it was given, then ends with the status written in "tool-status" (0 if none).
    void install_package_tool_stand_in() const
    {
        auto const tool = m_root / "package-tool";
        // The script first moves to its own folder, so its records land in the scratch folder
        // whatever directory it is started from. The empty loop leaves the last argument, the
        // package path, in last. The package is copied because the original's temporary folder is
        // gone by the time the test looks.
        write_file(tool, "#!/bin/sh\n"
                         "cd \"$(dirname \"$0\")\"\n"
                         "printf '%s\\n' \"$@\" > tool-arguments\n"
                         "for last; do :; done\n"
                         "cp \"$last\" handed.deb\n"
                         "exit \"$(cat tool-status 2>/dev/null || echo 0)\"\n");
        fs::permissions(tool, fs::perms::owner_all);
    }

    // Makes the installed executable a file of the "tav-cbt" package, as the package tool lists it.
    void list_in_package_database() const
    {
        fs::create_directories(m_root / "dpkg");
        // The list holds one path on each line, and the installed executable has to appear exactly
        // as the updater is given it. The two lines before it are ordinary directory entries of a
        // package.
        write_file(m_root / "dpkg" / "tav-cbt.list", "/usr\n/usr/bin\n" + m_installed.string() + "\n");
    }

    Updater updater(std::string const& endpoint, UpdateTarget target = linux_update_target()) const
    {
        UpdateSettings settings;
        // The dpkg folder does not exist until list_in_package_database() makes it, so in the
        // other tests the installed executable belongs to no package and is replaced directly.
        settings.package_database = { m_root / "dpkg", "tav-cbt" };
        settings.package_install_command = { (m_root / "package-tool").string(), "install", "-y" };
        settings.endpoints = { endpoint };
        settings.public_key = base64_of(read_update_fixture("release.pub"));
        // Without the tests' own authority here, the loopback server's certificate would be
        // refused.
        settings.trusted_certificates_pem = read_update_fixture("tls/ca.pem");
        settings.target = std::move(target);
        // The scratch folder is also the parent for temporary files, so a test can list it to see
        // whether an update left something behind.
        return Updater(UpdaterSetup {
            .settings = settings,
            .product_name = "TAV CBT",
            .current_version = "1.0.2",
            .installed_executable = m_installed,
            .temporary_parent = m_root,
            .host_arguments = {},
            .system_root = std::nullopt,
        });
    }

    // A release of `version` whose Linux download is `download_path` on `server`.
    void publish(ReleaseServer& server, std::string_view version, std::string_view download_path, std::string const& signature)
    {
        // The download address holds the server's port, which is chosen anew for each server, so
        // the manifest can be written only once the server is running.
        nlohmann::json manifest {
            { "version", version },
            { "notes", "Faster start" },
            { "pub_date", "2026-12-01T09:30:00Z" },
            { "platforms", { { "linux-x86_64", { { "url", server.url(download_path) }, { "signature", signature } } } } },
        };
        write_file(release("latest.json"), manifest.dump());
    }

    // The page's road: check the server's latest.json, then download and install what it offers.
    Result<HandOver> check_and_install(ReleaseServer& server, Events& events) const
    {
        // One updater has to do both steps, because the update found by the check is held in it
        // under the rid that the install then names.
        auto the_updater = updater(server.url("/files/latest.json"));
        auto update = the_updater.check({});
        if (update.is_error())
            return update.release_error();
        // Being offered nothing becomes an error with its own text, so a test that expects a
        // particular install failure cannot mistake it for that failure.
        if (update.value().is_null())
            return Error::not_found("no update was offered");
        return the_updater.download_and_install(update.value()["rid"].get<std::uint64_t>(), events.sink());
    }

    fs::path m_root;
    fs::path m_installed;
};

TEST_F(UpdaterTest, CheckAnswersOverHttps)
{
    ReleaseServer server(m_root / "release");
    publish(server, "1.0.3", "/files/new-tav-cbt", "c2ln");
    write_file(release("same.json"), R"({"version":"1.0.2","url":"https://127.0.0.1/x","signature":"c2ln"})");
    // One byte over the limit. The content is blank, so the size has to be what stops it, and the
    // expected error names the limit.
    write_file(release("too-large.json"), std::string(max_release_manifest_size + 1, ' '));

    auto update = updater(server.url("/files/latest.json")).check({});
    ASSERT_FALSE(update.is_error()) << update.error().message;
    EXPECT_EQ(update.value()["version"], "1.0.3");
    EXPECT_EQ(update.value()["currentVersion"], "1.0.2");
    EXPECT_EQ(update.value()["body"], "Faster start");
    EXPECT_EQ(update.value()["date"], "2026-12-01T09:30:00Z");
    EXPECT_TRUE(update.value()["rid"].is_number_unsigned());
    // The check is the latest thing the server was asked, so its headers are in the last record.
    auto const asked = server.requests().back();
    EXPECT_EQ(asked["accept"], "application/json");
    // The space in the product name TAV CBT becomes a hyphen, as a product token in this header
    // cannot contain one.
    EXPECT_EQ(asked["userAgent"], "TAV-CBT/1.0.2 (linux-x86_64)");

    // An empty error means the check has to succeed, and then an empty version means it has to
    // answer null. A 204 and a manifest with the current 1.0.2 both end that way, whereas a 404 is
    // a failure.
    struct Case {
        std::string path;
        std::optional<std::string> version; // the update found, or none
        std::string error; // a text the failure contains, when it fails
    };
    std::vector<Case> const cases {
        { "/status/204", std::nullopt, "" },
        { "/files/same.json", std::nullopt, "" },
        { "/redirect/redirect/files/latest.json", "1.0.3", "" },
        { "/status/404", std::nullopt, "Could not fetch a valid release JSON from the remote" },
        { "/files/too-large.json", std::nullopt, "is larger than 1048576 bytes" },
    };
    for (auto const& c : cases) {
        auto result = updater(server.url(c.path)).check({});
        if (!c.error.empty()) {
            ASSERT_TRUE(result.is_error()) << c.path;
            EXPECT_NE(result.error().message.find(c.error), std::string::npos) << c.path << ": " << result.error().message;
            continue;
        }
        ASSERT_FALSE(result.is_error()) << c.path << ": " << result.error().message;
        if (c.version)
            EXPECT_EQ(result.value()["version"], *c.version) << c.path;
        else
            EXPECT_TRUE(result.value().is_null()) << c.path;
    }
}

TEST_F(UpdaterTest, CheckRefusesServersAndAddressesTheBuildDoesNotTrust)
{
    ReleaseServer stranger(m_root / "release", true);
    publish(stranger, "1.0.3", "/files/new-tav-cbt", "c2ln");
    auto untrusted = updater(stranger.url("/files/latest.json")).check({});
    ASSERT_TRUE(untrusted.is_error());
    EXPECT_NE(untrusted.error().message.find("error sending request"), std::string::npos) << untrusted.error().message;
    // The empty list shows that the connection broke off at the certificate, not after the request
    // and its headers had been sent.
    EXPECT_TRUE(stranger.requests().empty()) << "no request reaches a server whose certificate is not trusted";

    auto plain = updater("http://127.0.0.1:9/latest.json").check({});
    ASSERT_TRUE(plain.is_error());

    // The line break inside the value would start a second header, X-Other, if it were sent as it
    // stands. Checking the error text shows that the header was the reason and not a failed
    // connection.
    auto injected = updater("https://127.0.0.1:9/latest.json").check({ .headers = { "X-Test: a\r\nX-Other: b" }, .timeout = std::nullopt });
    ASSERT_TRUE(injected.is_error());
    EXPECT_NE(injected.error().message.find("not a valid header line"), std::string::npos);
}

TEST_F(UpdaterTest, VerifiedDownloadReplacesTheInstalledExecutable)
{
    ReleaseServer server(m_root / "release");
    std::string const new_version = "\177ELF the new version "
        + std::string(100'000, 'n');
    write_file(release("new-tav-cbt"), new_version);
    auto const signature = sign(release("new-tav-cbt"), "release.key");

    // The signature covers the bytes and not the address, so one signature serves both ways of
    // sending the file.
    for (std::string path : { "/files/new-tav-cbt", "/chunked/new-tav-cbt" }) {
        SCOPED_TRACE(path);
        // Puts the old contents back before each round; otherwise the second round would find the
        // new version already there and pass without installing it.
        write_file(m_installed, "\177ELF the version that is installed now");
        publish(server, "1.0.3", path, signature);
        Events events;
        auto outcome = check_and_install(server, events);
        ASSERT_FALSE(outcome.is_error()) << outcome.error().message;
        EXPECT_EQ(outcome.value(), HandOver::Restart);

        // The least a download reports is Started, one Progress and Finished. This stops the test
        // before the fixed positions below are read from a shorter list.
        ASSERT_GE(events.seen.size(), 3u);
        EXPECT_EQ(events.seen.front()["event"], "Started");
        auto const length = events.seen.front()["data"]["contentLength"];
        if (path.starts_with("/files"))
            EXPECT_EQ(length, new_version.size());
        else
            EXPECT_TRUE(length.is_null()) << "an answer without Content-Length announces no size";
        EXPECT_EQ(events.seen[1]["event"], "Progress");
        EXPECT_EQ(events.seen.back(), nlohmann::json({ { "event", "Finished" } }));
        // The total has to match the file exactly, also for the chunked answer, where no size was
        // announced at the start.
        EXPECT_EQ(events.received(), new_version.size());

        EXPECT_EQ(read_file(m_installed), new_version);
        EXPECT_TRUE((fs::status(m_installed).permissions() & fs::perms::owner_exec) != fs::perms::none);
        EXPECT_EQ(std::distance(fs::directory_iterator(m_installed.parent_path()), fs::directory_iterator()), 1) << "nothing is left beside it";
        // The last request is the download, which asks for raw bytes, unlike the check's
        // application/json.
        EXPECT_EQ(server.requests().back()["accept"], "application/octet-stream");
    }
}

TEST_F(UpdaterTest, DownloadThatFailsInstallsNothing)
{
    ReleaseServer server(m_root / "release");
    std::string const genuine = "\177ELF the new version "
        + std::string(5'000, 'n');
    write_file(release("genuine"), genuine);
    // Also used for the missing file, so that case carries a genuine signature and fails because
    // of the 404.
    auto const good_signature = sign(release("genuine"), "release.key");
    // The bytes are the same as in the genuine file, so the key that signed them is the one thing
    // wrong here.
    write_file(release("stranger-signed"), genuine);
    auto const stranger_signature = sign(release("stranger-signed"), "other.key");
    // Signed, then one byte changed on the way.
    write_file(release("tampered"), genuine);
    auto const tampered_signature = sign(release("tampered"), "release.key");
    auto tampered = genuine;
    // Flips the lowest bit of one byte in the long run of n, which turns it into o. The length and
    // the ELF start stay as they were, so it takes the signature check to notice.
    tampered[3000] ^= 1;
    write_file(release("tampered"), tampered);
    write_file(release("not-an-executable"), "#!/bin/sh\necho a script is not a release\n");
    // Signed with the right key, so it gets past the signature and has to be refused for not being
    // an ELF file.
    auto const script_signature = sign(release("not-an-executable"), "release.key");

    struct Case {
        std::string path;
        std::string signature;
        std::string error;
    };
    std::vector<Case> const cases {
        { "/files/tampered", tampered_signature, "the update's signature does not match its bytes" },
        { "/files/stranger-signed", stranger_signature, "not with the update key" },
        { "/files/missing", good_signature, "Download request failed with status: 404" },
        { "/files/genuine", "bm90IGEgc2lnbmF0dXJl", "the update signature is not a minisign signature" },
        { "/files/not-an-executable", script_signature, "invalid updater binary format" },
    };
    // Read once for the whole loop: no case may change the executable, so the same contents must
    // hold after each of them.
    auto const before = read_file(m_installed);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        publish(server, "1.0.3", c.path, c.signature);
        Events events;
        auto outcome = check_and_install(server, events);
        ASSERT_TRUE(outcome.is_error());
        EXPECT_NE(outcome.error().message.find(c.error), std::string::npos) << outcome.error().message;
        EXPECT_EQ(read_file(m_installed), before);
        // The count of one is the executable itself; a half-written replacement or a backup beside
        // it would make it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_installed.parent_path()), fs::directory_iterator()), 1);
    }

    // A new updater has made no check, so it holds nothing under this handle and must say so
    // instead of downloading.
    auto unknown = updater(server.url("/files/latest.json")).download_and_install(999, [](nlohmann::json const&) {});
    ASSERT_TRUE(unknown.is_error());
    EXPECT_NE(unknown.error().message.find("no update is held under handle 999"), std::string::npos);
}

TEST_F(UpdaterTest, PackagedInstallHandsTheVerifiedPackageToThePackageTool)
{
    // A real (tiny) Debian package, built by dpkg-deb and signed like every release.
    ReleaseServer server(m_root / "release");
    fs::create_directories(m_root / "package/DEBIAN");
    write_file(m_root / "package/DEBIAN/control", "Package: tav-cbt\nVersion: 1.0.3\nArchitecture: all\nMaintainer: Tests <tests@example.org>\nDescription: stand-in\n");
    // The first option records the files as owned by root without the test running as root. The
    // output goes straight into the folder the server publishes from.
    ASSERT_EQ(run({ "dpkg-deb", "--root-owner-group", "-Zgzip", "--build", (m_root / "package").string(), release("tav-cbt_1.0.3_amd64.deb").string() }), 0);
    auto const package = read_file(release("tav-cbt_1.0.3_amd64.deb"));
    auto const package_signature = sign(release("tav-cbt_1.0.3_amd64.deb"), "release.key");
    write_file(release("new-tav-cbt"), "\177ELF the new version");
    auto const executable_signature = sign(release("new-tav-cbt"), "release.key");
    // Replaces the last byte and keeps the length. It is later offered with the signature of the
    // intact package, so the two no longer belong together.
    write_file(release("tampered.deb"), package.substr(0, package.size() - 1) + "x");
    // Lists the bare executable beside the package, both with valid signatures in the first round,
    // so that taking the package is a choice the updater makes and not the one option it has.
    auto const publish_both = [&](std::string const& package_path, std::string const& signature) {
        nlohmann::json manifest {
            { "version", "1.0.3" },
            { "platforms", {
                               { "linux-x86_64", { { "url", server.url("/files/new-tav-cbt") }, { "signature", executable_signature } } },
                               { "linux-x86_64-deb", { { "url", server.url(package_path) }, { "signature", signature } } },
                           } },
        };
        write_file(release("latest.json"), manifest.dump());
    };
    install_package_tool_stand_in();
    // This entry is what makes the updater prefer the linux-x86_64-deb download to the plain
    // linux-x86_64 one.
    list_in_package_database();
    auto const installed_before = read_file(m_installed);
    // The time would reveal a rewrite that put back the very same bytes, which comparing contents
    // cannot show.
    auto const installed_time = fs::last_write_time(m_installed);
    auto const left_in_root = [&] {
        std::vector<std::string> left;
        for (auto const& entry : fs::directory_iterator(m_root))
            left.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before they are
        // compared with a list.
        std::sort(left.begin(), left.end());
        return left;
    };

    publish_both("/files/tav-cbt_1.0.3_amd64.deb", package_signature);
    Events events;
    auto outcome = check_and_install(server, events);
    ASSERT_FALSE(outcome.is_error()) << outcome.error().message;
    EXPECT_EQ(outcome.value(), HandOver::Restart) << "the host restarts into what the package tool installed";
    EXPECT_EQ(server.requests().back()["path"], "/files/tav-cbt_1.0.3_amd64.deb") << "the package, never the bare executable";
    auto const arguments = read_file(m_root / "tool-arguments");
    // The configured command comes first, one argument to a line, and then the package path. The
    // folder's name goes on after the last hyphen with a part that differs from run to run, so
    // just the start and the end of the text are compared.
    EXPECT_TRUE(arguments.starts_with("install\n-y\n" + m_root.string() + "/tav-cbt-1.0.3-updater-")) << arguments;
    EXPECT_TRUE(arguments.ends_with("/tav-cbt_1.0.3.deb\n")) << arguments;
    // Three line ends mean three arguments: install, -y and the package. Nothing else was passed
    // to the tool.
    EXPECT_EQ(std::count(arguments.begin(), arguments.end(), '\n'), 3);
    EXPECT_EQ(read_file(m_root / "handed.deb"), package) << "the verified bytes, unchanged";
    EXPECT_EQ(read_file(m_installed), installed_before) << "the package tool's file is never rewritten by the host";
    EXPECT_EQ(fs::last_write_time(m_installed), installed_time);
    EXPECT_EQ(left_in_root(), (std::vector<std::string> { "dpkg", "handed.deb", "installed", "package", "package-tool", "release", "tool-arguments" }))
        << "the package's temporary folder is gone once the tool has finished";

    // The tool refusing (no administrator's password, a failed install), a tampered package, and a
    // signed executable offered as the package: each fails, nothing reaches or stays on disk.
    struct Case {
        std::string name;
        std::string path;
        std::string signature;
        std::string status;
        std::string error;
    };
    std::vector<Case> const cases {
        { "tool refuses", "/files/tav-cbt_1.0.3_amd64.deb", package_signature, "126", "ended with status 126; nothing was updated" },
        { "tampered", "/files/tampered.deb", package_signature, "0", "the update's signature does not match its bytes" },
        { "executable as package", "/files/new-tav-cbt", executable_signature, "0", "must be a Debian package" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the records of the round before; a leftover tool-arguments file would look as if
        // the tool had been run again. Removing a file that does not exist is not an error here.
        fs::remove(m_root / "tool-arguments");
        fs::remove(m_root / "handed.deb");
        write_file(m_root / "tool-status", c.status);
        publish_both(c.path, c.signature);
        Events failed_events;
        auto failed = check_and_install(server, failed_events);
        ASSERT_TRUE(failed.is_error());
        EXPECT_NE(failed.error().message.find(c.error), std::string::npos) << failed.error().message;
        EXPECT_EQ(read_file(m_installed), installed_before);
        EXPECT_EQ(fs::exists(m_root / "tool-arguments"), c.name == "tool refuses") << "only a verified package reaches the tool";
        // Removed before the listing so that this test file does not count as something the update
        // left behind.
        fs::remove(m_root / "tool-status");
        auto left = left_in_root();
        // The refusing tool still writes its two records before it exits, so they are dropped here
        // and one expected list serves each case.
        std::erase_if(left, [](std::string const& name) { return name == "handed.deb" || name == "tool-arguments"; });
        EXPECT_EQ(left, (std::vector<std::string> { "dpkg", "installed", "package", "package-tool", "release" }));
    }
}

TEST_F(UpdaterTest, WindowsSetupProgramThatCannotStartLeavesNothingBehind)
{
    // The Windows build hands a verified setup program to the shell; here that program cannot run,
    // so the hand-over fails and its temporary folder goes with it.
    ReleaseServer server(m_root / "release");
    // The setup program and its signature are both ready-made fixtures, so nothing is signed in
    // this test.
    write_file(release("setup.exe"), read_update_fixture("installer.exe"));
    nlohmann::json manifest {
        { "version", "1.0.3" },
        { "platforms", { { "windows-x86_64", { { "url", server.url("/files/setup.exe") }, { "signature", base64_of(read_update_fixture("installer.exe.minisig")) } } } } },
    };
    write_file(release("latest.json"), manifest.dump());
    // The manifest has no windows-x86_64-nsis entry, so the plain windows-x86_64 one is used as
    // the fallback. The updater is built here because check_and_install() makes one for the Linux
    // target.
    auto the_updater = updater(server.url("/files/latest.json"), windows_update_target());
    auto update = the_updater.check({});
    ASSERT_FALSE(update.is_error()) << update.error().message;
    auto outcome = the_updater.download_and_install(update.value()["rid"].get<std::uint64_t>(), [](nlohmann::json const&) {});
    ASSERT_TRUE(outcome.is_error());
    // The program's name is put together from the product name and the new version. Getting as far
    // as starting it means that the download and its signature were accepted.
    EXPECT_NE(outcome.error().message.find("TAV CBT-1.0.3-installer.exe could not be started"), std::string::npos) << outcome.error().message;
    std::vector<std::string> left;
    for (auto const& entry : fs::directory_iterator(m_root))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // Both names come from the fixture itself, so no temporary folder of the updater remains.
    EXPECT_EQ(left, (std::vector<std::string> { "installed", "release" }));
}

TEST_F(UpdaterTest, CancelStopsADownloadThatHangs)
{
    ReleaseServer server(m_root / "release");
    // The signature need not be genuine, because the download does not finish and there is nothing
    // to verify.
    publish(server, "1.0.3", "/hang", "c2ln");
    auto the_updater = updater(server.url("/files/latest.json"));
    auto update = the_updater.check({});
    ASSERT_FALSE(update.is_error()) << update.error().message;
    // The download blocks this thread, so the cancel has to come from another one. The pause gives
    // the request time to be under way, so that the cancel meets a running download.
    std::thread closing([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        the_updater.cancel();
    });
    auto const started = std::chrono::steady_clock::now();
    auto outcome = the_updater.download_and_install(update.value()["rid"].get<std::uint64_t>(), [](nlohmann::json const&) {});
    // Joined before the first check of the outcome: a failed ASSERT returns from the test, and
    // destroying a thread that is still joinable would end the whole program.
    closing.join();
    ASSERT_TRUE(outcome.is_error());
    EXPECT_EQ(outcome.error().message, "the request was cancelled");
    // The bound tells a prompt cancel from a request that merely ran out its time.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(ProgramLauncher, StartsTheProgramWithItsArgumentsAndDoesNotWait)
{
    char pattern[] = "/tmp/cbt-launcher-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path const folder = pattern;
    auto const record = folder / "arguments";
    // With sh -c, the first argument after the script becomes $0, here the path of the record, and
    // the others become $@. printf repeats its format for each argument, so the result shows where
    // one ends and that the space did not split the last. The sleep keeps the program running
    // while the next check looks for its file.
    auto started = start_program("sh", { "-c", "sleep 0.2; printf '%s|' \"$@\" > \"$0\"", record.string(), "/P", "/R", "with space" });
    ASSERT_FALSE(started.is_error()) << started.error().message;
    EXPECT_FALSE(fs::exists(record)) << "the launcher returned before the program finished";
    // Waits up to 100 times 50 ms, about 5 seconds. The size is tested too, because the shell
    // creates the file before printf has written to it.
    for (int i = 0; i < 100 && (!fs::exists(record) || fs::file_size(record) == 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(read_file(record), "/P|/R|with space|");

    // Although the launcher does not wait for a program to finish, one that cannot be found still
    // has to be reported by the call itself.
    auto missing = start_program("cbt-no-such-installer.exe", {});
    ASSERT_TRUE(missing.is_error());
    EXPECT_NE(missing.error().message.find("could not be started"), std::string::npos);
    fs::remove_all(folder);
}

}
