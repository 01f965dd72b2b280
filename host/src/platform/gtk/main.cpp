#include "../../lib/Application.h"
#include "../../lib/CommandLine.h"
#include "GtkPlatform.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (auto answer = Cbt::command_line_answer({ argv + 1, static_cast<std::size_t>(argc - 1) })) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    auto platform = Cbt::Gtk::GtkPlatform::create(argc, argv);
    if (platform.is_error()) {
        std::fprintf(stderr, "%s: %s\n", std::string(Cbt::app_identity().product_name).c_str(), platform.error().message.c_str());
        return 1;
    }
    auto& shell = *platform.value();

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
