#include "Application.h"
#include "FakePlatform.h"

#include <gtest/gtest.h>

using namespace Cbt;
using Cbt::Testing::AnswerLog;
using Cbt::Testing::FakePlatform;

namespace {

BridgeSender const app_page { "main", "cbt://localhost/" };

std::string invoke(std::string_view operation, Json const& arguments)
{
    return Json { { "cmd", operation }, { "args", arguments } }.dump();
}

}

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
    platform.while_running = [&] {
        platform.client->handle_bridge_message(app_page, invoke("plugin:process|restart", Json::object()), log.responder());
    };
    auto outcome = application.run();
    ASSERT_FALSE(outcome.is_error());
    EXPECT_EQ(outcome.value(), ExitAction::Restart);
    EXPECT_EQ(platform.quit_count, 1);
    EXPECT_TRUE(log.answers.empty());
}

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
        EXPECT_EQ(platform.opened.size(), row.opened ? 1u : 0u);
        if (row.opened) {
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
    auto manifest = application.serve_app_request("cbt://localhost/manifest.json/?v=2#top");
    ASSERT_FALSE(manifest.is_error());
    EXPECT_EQ(manifest.value().content_type, "application/json");
    auto route = application.serve_app_request("cbt://localhost/my-results/6650f0a2");
    ASSERT_FALSE(route.is_error());
    EXPECT_EQ(route.value().content_type, "text/html");
    EXPECT_TRUE(application.serve_app_request("cbt://elsewhere/index.html").is_error());
}
