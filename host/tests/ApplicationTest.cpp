/*
 * Drives the application through a fake platform and checks what it decides: which page loads, how
 * it ends, which addresses leave the host, what it serves, and how it handles crashes and updates.
 * The fake records each effect in lists and counters, and its hook runs a test's steps while the
 * main loop is supposed to be running. Bridge requests are JSON texts whose replies collect in a
 * log, and the clock is moved by hand. The update test alone uses real files and a local release
 * server.
 */
#include "Application.h"
#include "FakePlatform.h"
#include "ReleaseServerProcess.h"
#include "UpdateFixtures.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace Cbt;
using Cbt::Testing::AnswerLog;
using Cbt::Testing::FakePlatform;

namespace {

// The page address is what separates this sender from the foreign ones below, which use the same
// window label.
BridgeSender const app_page { "main", "cbt://localhost/" };

std::string invoke(std::string_view operation, Json const& arguments)
{
    return Json { { "cmd", operation }, { "args", arguments } }.dump();
}

}

// Nothing asks for an end while the fake loop runs, so the outcome stays at a plain exit. The two
// script checks confirm that the bridge and the link handling are handed over when the window is
// created, before the first page loads.
TEST(Application, StartsTheMainWindowOnTheStartPage)
{
    FakePlatform platform;
    Application application(platform, packed_assets());
    auto outcome = application.run();
    ASSERT_FALSE(outcome.is_error());
    EXPECT_EQ(outcome.value(), ExitAction::Exit);
    EXPECT_EQ(platform.created_settings.label, "main");
    EXPECT_EQ(platform.created_settings.title, "TAV CBT");
    EXPECT_TRUE(platform.created_settings.full_screen);
    EXPECT_EQ(platform.created_settings.resizable, Resizable::No);
    ASSERT_EQ(platform.loaded.size(), 1u);
    EXPECT_EQ(platform.loaded[0], "cbt://localhost/index.html");
    EXPECT_NE(platform.created_scripts.bridge_script.find("__CBT_HOST__"), std::string::npos);
    EXPECT_NE(platform.created_scripts.link_script.find("plugin:opener|open_url"), std::string::npos);
}

// The error must come back before anything is loaded, because there is no window to show a page
// in.
TEST(Application, WindowCreationFailureIsAnError)
{
    FakePlatform platform;
    platform.fail_window_creation = true;
    Application application(platform, packed_assets());
    EXPECT_TRUE(application.run().is_error());
    EXPECT_TRUE(platform.loaded.empty());
}

TEST(Application, RestartEndsTheLoopWithoutAnswering)
{
    FakePlatform platform;
    Application application(platform, packed_assets());
    AnswerLog log;
    // The hook runs inside the loop, when run has already handed its client to the platform;
    // calling through the client before that would have no target.
    platform.while_running = [&] {
        platform.client->handle_bridge_message(app_page, invoke("plugin:process|restart", Json::object()), log.responder());
    };
    auto outcome = application.run();
    ASSERT_FALSE(outcome.is_error());
    EXPECT_EQ(outcome.value(), ExitAction::Restart);
    EXPECT_EQ(platform.quit_count, 1);
    // A successful restart leaves the request unanswered, as the page that sent it is about to go
    // away; only a refused one gets a reply.
    EXPECT_TRUE(log.answers.empty());
}

// Closing the window and restarting from the page share one path: the platform receives a script
// to run in the page and a time bound, and the loop ends after that. Only the resulting action
// differs.
TEST(Application, EveryEndAsksThePageFirstWithinThreeSeconds)
{
    struct Row {
        char const* name;
        std::function<void(FakePlatform&, AnswerLog&)> end;
        ExitAction expected;
    } const rows[] = {
        { "the window closed or the system asking", [](FakePlatform& platform, AnswerLog&) { platform.client->close_requested(); }, ExitAction::Exit },
        { "a restart from the page", [](FakePlatform& platform, AnswerLog& log) {
             platform.client->handle_bridge_message(app_page, invoke("plugin:process|restart", Json::object()), log.responder());
         },
            ExitAction::Restart },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform platform;
        Application application(platform, packed_assets());
        AnswerLog log;
        platform.while_running = [&] { row.end(platform, log); };
        EXPECT_EQ(application.run().value(), row.expected);
        // One close request and one quit per ending: a second of either would mean that the page
        // was asked twice or the loop was ended twice.
        ASSERT_EQ(platform.closes.size(), 1u);
        EXPECT_EQ(platform.closes[0].bound, std::chrono::milliseconds(3000));
        EXPECT_NE(platform.closes[0].script.find("window.__CBT_BEFORE_CLOSE__()"), std::string_view::npos);
        EXPECT_EQ(platform.quit_count, 1);
    }
}

// The counterpart of the accepted restart: the same request from another origin leaves the loop
// running and is answered with an error at once.
TEST(Application, RestartFromAForeignPageDoesNothing)
{
    FakePlatform platform;
    Application application(platform, packed_assets());
    AnswerLog log;
    platform.while_running = [&] {
        platform.client->handle_bridge_message({ "main", "https://example.org/" }, invoke("plugin:process|restart", Json::object()), log.responder());
    };
    EXPECT_EQ(application.run().value(), ExitAction::Exit);
    EXPECT_EQ(platform.quit_count, 0);
    ASSERT_EQ(log.answers.size(), 1u);
    EXPECT_TRUE(log.answers[0].is_error());
}

// Addresses are accepted by a fixed set of schemes, so an unknown one is refused by default. A
// missing or non-text address must become an error reply too, not an exception out of the handler.
TEST(Application, OpenerHandsOnlyWebMailAndPhoneAddressesOutside)
{
    struct Row {
        char const* name;
        Json arguments;
        bool opened;
    } const rows[] = {
        { "https", { { "url", "https://example.org/help" } }, true },
        { "http", { { "url", "http://example.org/" } }, true },
        { "mailto", { { "url", "mailto:office@school.example" } }, true },
        { "tel", { { "url", "tel:+441234567" } }, true },
        { "ftp", { { "url", "ftp://files.example.org/" } }, false },
        { "file", { { "url", "file:///etc/passwd" } }, false },
        { "javascript", { { "url", "javascript:alert(1)" } }, false },
        { "no url", Json::object(), false },
        { "url not a text", { { "url", 5 } }, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform platform;
        Application application(platform, packed_assets());
        AnswerLog log;
        application.handle_bridge_message(app_page, invoke("plugin:opener|open_url", row.arguments), log.responder());
        ASSERT_EQ(log.answers.size(), 1u);
        EXPECT_EQ(!log.answers[0].is_error(), row.opened);
        // Checked for refused rows as well: an error reply alone would not prove that the address
        // stayed inside.
        EXPECT_EQ(platform.opened.size(), row.opened ? 1u : 0u);
        if (row.opened) {
            // Success carries no value, which the bridge sends as the JSON text null.
            EXPECT_EQ(log.answers[0].value(), "null");
            EXPECT_EQ(platform.opened[0], row.arguments["url"]);
        }
    }
}

TEST(Application, NavigationStaysOnTheAppOrigin)
{
    FakePlatform platform;
    Application application(platform, packed_assets());
    struct Row {
        std::string_view uri;
        NavigationKind kind;
        NavigationDecision expected;
    } const rows[] = {
        { "cbt://localhost/index.html", NavigationKind::SameView, NavigationDecision::Allow },
        { "cbt://localhost/exam", NavigationKind::SameView, NavigationDecision::Allow },
        { "about:blank", NavigationKind::SameView, NavigationDecision::Allow },
        { "https://example.org/", NavigationKind::SameView, NavigationDecision::Refuse },
        { "http://127.0.0.1:4000/graphql", NavigationKind::SameView, NavigationDecision::Refuse },
        { "file:///home/student/answers.docx", NavigationKind::SameView, NavigationDecision::Refuse },
        { "cbt://other/index.html", NavigationKind::SameView, NavigationDecision::Refuse },
        { "data:text/html,<script>", NavigationKind::SameView, NavigationDecision::Refuse },
        { "cbt://localhost/index.html", NavigationKind::NewWindow, NavigationDecision::Refuse },
        { "https://example.org/", NavigationKind::NewWindow, NavigationDecision::Refuse },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.uri));
        EXPECT_EQ(application.decide_navigation(row.uri, row.kind), row.expected);
    }
}

TEST(Application, ServesOnlyTheAppOrigin)
{
    FakePlatform platform;
    Application application(platform, packed_assets());
    // The query, the fragment and the slash after the file name must all be dropped before the
    // lookup, or this address would find no manifest.
    auto manifest = application.serve_app_request("cbt://localhost/manifest.json/?v=2#top");
    ASSERT_FALSE(manifest.is_error());
    EXPECT_EQ(manifest.value().content_type, "application/json");
    // A path that names a page route rather than a file gets HTML, so that the UI can work out the
    // route itself after a reload.
    auto route = application.serve_app_request("cbt://localhost/my-results/6650f0a2");
    ASSERT_FALSE(route.is_error());
    EXPECT_EQ(route.value().content_type, "text/html");
    EXPECT_TRUE(application.serve_app_request("cbt://elsewhere/index.html").is_error());
}

// Reloads are limited to three within a minute, so that a page which crashes as it loads cannot
// keep the host in a loop. The fourth ending shows a page of the host's own, and room for a reload
// returns as the earlier ones grow old.
TEST(Application, APageThatKeepsEndingItsProcessGetsTheStoppedPage)
{
    FakePlatform platform;
    Application application(platform, packed_assets());
    ASSERT_FALSE(application.run().is_error());
    // The run loaded the start page; clearing the list lets the checks below count only what the
    // endings cause.
    platform.loaded.clear();

    // Three endings inside a minute reload the page where it was.
    for (int i = 0; i < 3; ++i) {
        // The endings fall at 0, 5 and 10 s, and the clock stands at 15 s when the loop is done.
        application.page_process_ended("cbt://localhost/exam");
        platform.clock += std::chrono::seconds(5);
    }
    EXPECT_EQ(platform.reload_count, 3);
    EXPECT_TRUE(platform.loaded.empty());

    // The fourth, 15 s after the first, shows the host's page, which leads back to the exam.
    application.page_process_ended("cbt://localhost/exam");
    EXPECT_EQ(platform.reload_count, 3);
    ASSERT_EQ(platform.loaded.size(), 1u);
    EXPECT_EQ(platform.loaded[0], "cbt://localhost/_host/page-stopped?from=/exam");

    // Its process ending as well leaves it be, rather than loading it over and over.
    application.page_process_ended(platform.loaded[0]);
    EXPECT_EQ(platform.loaded.size(), 1u);
    EXPECT_EQ(platform.reload_count, 3);

    // A minute after the first reload, a reload is allowed again.
    platform.clock += std::chrono::seconds(45);
    application.page_process_ended("cbt://localhost/exam");
    EXPECT_EQ(platform.reload_count, 4);

    // The page is the host's own, whatever the UI's table holds, with a way back.
    auto page = application.serve_app_request("cbt://localhost/_host/page-stopped?from=/exam");
    ASSERT_FALSE(page.is_error());
    EXPECT_EQ(page.value().content_type, "text/html");
    std::string const html(page.value().bytes.begin(), page.value().bytes.end());
    EXPECT_NE(html.find("The page stopped working"), std::string::npos);
    EXPECT_NE(html.find("Try again"), std::string::npos);
    // The host's own path does not bypass the origin check.
    EXPECT_TRUE(application.serve_app_request("https://elsewhere/_host/page-stopped").is_error());
}

namespace {

// Runs posted tasks until `done` holds, as the main loop would while workers finish.
template<typename Condition>
bool drain_until(FakePlatform& platform, Condition done)
{
    // At 5 ms for each idle round the wait ends after about 10 s, so a worker that never answers
    // shows up as a failure.
    for (int i = 0; i < 2000 && !done(); ++i) {
        if (platform.drain() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    platform.drain();
    return done();
}

}

// Walks one installation through an older release, a malformed request and a release signed with
// the wrong key, then checks that the installed file is unchanged. The steps depend on their
// order: the handle returned by the second successful check is used for the download, then closed,
// then tried again.
TEST(Application, UpdaterOperationsOverTheBridge)
{
    namespace fs = std::filesystem;
    // mkdtemp writes the chosen name over the Xs, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/cbt-application-update-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path const root = pattern;
    fs::create_directories(root / "release");
    auto const installed = root / "tav-cbt";
    // The octal escape stops after three digits; a hexadecimal one would take the E that follows
    // as another digit.
    std::ofstream(installed) << "\177ELF installed";
    std::ofstream(root / "release" / "setup") << read_update_fixture("installer.exe");
    Cbt::Testing::ReleaseServer server(root / "release");
    auto publish = [&](std::string_view version, std::string const& signature_fixture) {
        // Each call replaces the release description while the installer stays the same, so
        // version and signature are what vary. The temporary stream closes at the end of the
        // statement, so the whole text is on disk before the next check asks for it.
        std::ofstream(root / "release" / "latest.json") << Json {
            { "version", version },
            { "url", server.url("/files/setup") },
            { "signature", base64_of(read_update_fixture(signature_fixture)) },
        }
                                                               .dump();
    };

    UpdateSettings settings;
    settings.endpoints = { server.url("/files/latest.json") };
    settings.public_key = base64_of(read_update_fixture("release.pub"));
    // The local server's certificate comes from a test authority, so the updater has to be given
    // that authority to accept the connection.
    settings.trusted_certificates_pem = read_update_fixture("tls/ca.pem");
    settings.target = linux_update_target();
    FakePlatform platform;
    // The updater learns from this which file it would replace, and the end of the test reads that
    // same file.
    platform.process = { installed, { "tav-cbt" } };
    Application application(platform, packed_assets(), settings);

    // An ASSERT in here leaves only this lambda, so the loop still returns and the checks after
    // run are made as well.
    platform.while_running = [&] {
        // Makes the bridge look synchronous by draining tasks until the reply arrives. It returns
        // a value, so it has to use EXPECT: a failed ASSERT returns nothing. A missing reply
        // becomes an error result, which the caller then reports.
        auto call = [&](std::string_view operation, Json const& arguments) {
            AnswerLog log;
            platform.client->handle_bridge_message(app_page, invoke(operation, arguments), log.responder());
            EXPECT_TRUE(drain_until(platform, [&] { return !log.answers.empty(); })) << operation;
            return log.answers.empty() ? Result<std::string>(Error::internal("no answer")) : log.answers.front();
        };

        // An older release stays older, whatever the page asks for.
        publish("1.0.1", "installer.exe.minisig");
        auto older = call("plugin:updater|check", { { "allowDowngrades", true } });
        ASSERT_FALSE(older.is_error()) << older.error().message;
        EXPECT_EQ(older.value(), "null");

        // A line break in a header name would split it into two header lines, so the check must
        // fail instead of sending it.
        auto bad_header = call("plugin:updater|check", { { "headers", { { "X-A\r\nX-B", "1" } } } });
        ASSERT_TRUE(bad_header.is_error());

        // A newer release signed by a stranger: the events arrive in order, then the error.
        publish("1.0.3", "installer.exe.other.minisig");
        auto found = call("plugin:updater|check", Json::object());
        ASSERT_FALSE(found.is_error()) << found.error().message;
        auto const record = Json::parse(found.value());
        EXPECT_EQ(record["version"], "1.0.3");
        // The check keeps the found update in the host and gives the page only this number, which
        // later calls use to name it.
        auto const rid = record["rid"].get<std::uint64_t>();
        auto refused = call("plugin:updater|download_and_install", { { "rid", rid }, { "onEvent", { { "__cbtChannel", 7 } } } });
        ASSERT_TRUE(refused.is_error());
        EXPECT_NE(refused.error().message.find("not with the update key"), std::string::npos) << refused.error().message;
        // At least three messages leave the number of progress events open, since that depends on
        // how the download is divided.
        ASSERT_GE(platform.channel_messages.size(), 3u);
        for (std::size_t i = 0; i < platform.channel_messages.size(); ++i) {
            EXPECT_EQ(platform.channel_messages[i].channel, 7u);
            // Sequence numbers start at 0 and have no gaps, so the receiver can put the messages
            // in order.
            EXPECT_EQ(platform.channel_messages[i].sequence, i);
        }
        EXPECT_EQ(Json::parse(platform.channel_messages.front().json)["event"], "Started");
        // The download finishes before the signature is judged, so Finished is sent even though
        // the reply is an error. The page must go by the reply to know whether the update was
        // installed.
        EXPECT_EQ(Json::parse(platform.channel_messages.back().json)["event"], "Finished");

        // A released handle is gone.
        auto closed = call("plugin:resources|close", { { "rid", rid } });
        ASSERT_FALSE(closed.is_error()) << closed.error().message;
        EXPECT_TRUE(call("plugin:resources|close", { { "rid", rid } }).is_error());
        auto gone = call("plugin:updater|download_and_install", { { "rid", rid }, { "onEvent", { { "__cbtChannel", 8 } } } });
        ASSERT_TRUE(gone.is_error());
        EXPECT_NE(gone.error().message.find("no update is held"), std::string::npos);
    };
    auto outcome = application.run();
    ASSERT_FALSE(outcome.is_error());
    EXPECT_EQ(platform.quit_count, 0) << "a failed update leaves the host running";
    std::ifstream file(installed);
    // The empty braces make the end-of-stream iterator, so the whole file is compared with what
    // was written at the start.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "\177ELF installed");
    fs::remove_all(root);
}
