/*
 * Checks the main window's grant from both sides: who may call, and which operations may be
 * called. Each test holds one side at an accepted value and varies the other, so a refusal can be
 * traced to the side under test.
 */
#include "Grant.h"

#include <gtest/gtest.h>

using namespace Cbt;

TEST(Grant, OnlyTheMainWindowsAppPageMayInvoke)
{
    auto const& grant = OperationGrant::main_window_grant();
    struct Row {
        char const* name;
        BridgeSender sender;
        bool allowed;
    } const rows[] = {
        { "app page", { "main", "cbt://localhost/index.html" }, true },
        { "app screen route", { "main", "cbt://localhost/exam" }, true },
        { "other window", { "second", "cbt://localhost/index.html" }, false },
        { "other origin", { "main", "https://example.org/" }, false },
        { "look-alike host", { "main", "cbt://localhost.example.org/" }, false },
        { "user information", { "main", "cbt://attacker@localhost/" }, false },
        { "other port", { "main", "cbt://localhost:81/" }, false },
        { "blank page", { "main", "about:blank" }, false },
        { "no page", { "main", "" }, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // This operation is granted, so any refusal here comes from the sender.
        auto const checked = grant.check(row.sender, "plugin:process|restart");
        EXPECT_EQ(!checked.is_error(), row.allowed);
        if (checked.is_error()) {
            // A refused sender must get this code in particular, not just some error.
            EXPECT_EQ(checked.error().code, ErrorCode::Refused);
        }
    }
}

TEST(Grant, OnlyGrantedOperations)
{
    auto const& grant = OperationGrant::main_window_grant();
    // An accepted sender, so the result depends on the operation name alone.
    BridgeSender const page { "main", "cbt://localhost/" };
    // Names must match exactly: the row with a trailing space and the one in capitals differ from
    // a granted name only in that, and both are refused. Sharing a plugin with a granted operation
    // is not enough either, as "plugin:process|exit" and "plugin:answers|read_file" show.
    struct Row {
        std::string_view operation;
        bool allowed;
    } const rows[] = {
        { "plugin:updater|check", true },
        { "plugin:updater|download_and_install", true },
        { "plugin:updater|download", true },
        { "plugin:updater|install", true },
        { "plugin:process|restart", true },
        { "plugin:resources|close", true },
        { "plugin:opener|open_url", true },
        { "plugin:answers|can_save", true },
        { "plugin:answers|save_to_file", true },
        { "plugin:answers|read_file", false },
        // Nothing that ends the process, changes the window, touches files or starts programs.
        { "plugin:process|exit", false },
        { "plugin:window|close", false },
        { "plugin:window|set_fullscreen", false },
        { "plugin:window|set_size", false },
        { "plugin:fs|read_file", false },
        { "plugin:shell|execute", false },
        { "plugin:opener|open_path", false },
        { "plugin:process|restart ", false },
        { "PLUGIN:PROCESS|RESTART", false },
        { "", false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.operation));
        EXPECT_EQ(!grant.check(page, row.operation).is_error(), row.allowed);
    }
}
