// How the installer is started: kept apart from preparing it, so the Windows build's display-free
// tests need none of the archive and file handling.
#include "Installer.h"

namespace Cbt {

std::string escape_windows_argument(std::string_view argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos)
        return std::string(argument);
    // Backslashes are literal except before a quote, where they must be doubled; so must a run
    // of them before the closing quote.
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

InstallerCommand installer_command(InstallerType type, std::filesystem::path const& installer, InstallMode mode, std::span<std::string const> host_arguments, std::optional<std::string> const& system_root)
{
    InstallerCommand command;
    if (type == InstallerType::Nsis) {
        command.program = installer.string();
        if (mode == InstallMode::Passive)
            command.arguments = { "/P", "/R" };
        else if (mode == InstallMode::Quiet)
            command.arguments = { "/S", "/R" };
        command.arguments.push_back("/UPDATE");
        command.arguments.push_back("/ARGS");
        for (auto const& argument : host_arguments)
            command.arguments.push_back(escape_windows_argument(argument));
        return command;
    }

    command.program = system_root ? *system_root + "\\System32\\msiexec.exe" : "msiexec.exe";
    command.arguments = { "/i", installer.string() };
    if (mode == InstallMode::Passive)
        command.arguments.push_back("/passive");
    else if (mode == InstallMode::Quiet)
        command.arguments.push_back("/quiet");
    else
        command.arguments.push_back("/qb+");
    command.arguments.push_back("/promptrestart");
    command.arguments.push_back("AUTOLAUNCHAPP=True");
    std::string launch_arguments;
    for (auto const& argument : host_arguments) {
        if (!launch_arguments.empty())
            launch_arguments += ' ';
        launch_arguments += escape_windows_argument(argument);
    }
    command.arguments.push_back("LAUNCHAPPARGS=\"" + launch_arguments + "\"");
    return command;
}

}
