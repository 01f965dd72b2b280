/*
 * Starts the Windows host and turns its outcome into an exit code. The arguments, converted to
 * UTF-8, are first tried as a command-line question, whose answer ends the program before any
 * window exists. Otherwise they move into the platform, on which the application runs until its
 * loop ends. An error while the platform is being made goes to the free message function, a later
 * one goes through the platform, and both give code 1.
 */
#include "../../lib/Application.h"
#include "../../lib/CommandLine.h"
#include "../../lib/windows/WideText.h"
#include "WindowsPlatform.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> command_line_arguments()
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Cbt::utf8_text(words[i]));
    LocalFree(words);
    return arguments;
}

}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    auto arguments = command_line_arguments();
    std::string_view const product_name = Cbt::app_identity().product_name;
    std::vector<char const*> words;
    // Index 0 is the program's own name, so only the words after it are offered.
    for (std::size_t i = 1; i < arguments.size(); ++i)
        words.push_back(arguments[i].c_str());
    if (auto answer = Cbt::command_line_answer(words)) {
        // A window program has no console of its own: the answer goes to the one it was started
        // from, if any.
        if (AttachConsole(ATTACH_PARENT_PROCESS)) {
            std::freopen("CONOUT$", "w", stdout);
            std::fputs(answer->c_str(), stdout);
        }
        return 0;
    }
    auto platform = Cbt::Windows::WindowsPlatform::create(instance, std::move(arguments));
    if (platform.is_error()) {
        Cbt::Windows::show_fatal_message(product_name, platform.error().message);
        return 1;
    }
    auto& shell = *platform.value();

    // Kept outside the block so that the application is destroyed, after its window, before a
    // restart launches the next process.
    Cbt::ExitAction action = Cbt::ExitAction::Exit;
    {
        Cbt::Application application(shell, Cbt::packed_assets());
        auto outcome = application.run();
        if (outcome.is_error()) {
            shell.show_fatal_error(outcome.error().message);
            return 1;
        }
        action = outcome.value();
        shell.destroy_main_window();
    }

    if (action == Cbt::ExitAction::Restart) {
        if (auto relaunched = shell.relaunch(); relaunched.is_error()) {
            shell.show_fatal_error(relaunched.error().message);
            return 1;
        }
    }
    return 0;
}
