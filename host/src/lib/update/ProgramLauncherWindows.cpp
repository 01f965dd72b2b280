// The Windows form of ProgramLauncher.h. The arguments are words of a Windows command line as the
// installer's command was built (installer_command escapes the host's own arguments; the
// switches need none), so they are joined with spaces as they are.
#include "ProgramLauncher.h"

#include "Installer.h"
#include "windows/WideText.h"

#include <windows.h>

#include <shellapi.h>

namespace Cbt {

namespace {

    std::wstring command_line_words(std::vector<std::string> const& arguments)
    {
        std::string joined;
        for (auto const& argument : arguments) {
            if (!joined.empty())
                joined += ' ';
            joined += argument;
        }
        return wide_text(joined);
    }

    std::string last_error_text()
    {
        // Read before anything else, since the calls below can overwrite the thread's last error.
        DWORD const code = GetLastError();
        wchar_t* text = nullptr;
        // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`,
        // hence the cast. IGNORE_INSERTS leaves marks such as %1 alone, because no values are
        // passed for them. A length of 0 means no text was found, and the bare number is shown
        // instead.
        DWORD const length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::string message = length ? utf8_text({ text, length }) : "error " + std::to_string(code);
        LocalFree(text);
        // System messages end in a line break, which would split the sentence they are put into.
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
            message.pop_back();
        return message;
    }

}

Result<void> start_program(std::string const& program, std::vector<std::string> const& arguments)
{
    // `info` holds only pointers into these two strings, so they must live until ShellExecuteExW
    // returns.
    auto const file = wide_text(program);
    auto const parameters = command_line_words(arguments);
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    // Started before this call returns: the host ends right after it.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        return Error::unavailable("the installer " + program + " could not be started: " + last_error_text());
    return {};
}

Result<void> run_program(std::string const& program, std::vector<std::string> const& arguments)
{
    // With no application name given, CreateProcessW takes the program from the first word of the
    // command line, so a path with spaces must be escaped to stay one word.
    auto command_line = wide_text(escape_windows_argument(program));
    if (!arguments.empty())
        command_line += L" " + command_line_words(arguments);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return Error::unavailable("the package tool " + program + " could not be started: " + last_error_text());
    WaitForSingleObject(process.hProcess, INFINITE);
    // Stays 1 if the exit code cannot be read, so that case counts as a failure.
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    // Both handles are closed before the status is judged, so neither return below leaks them.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (status != 0)
        return Error::unavailable("the package tool " + program + " ended with status " + std::to_string(status) + "; nothing was updated");
    return {};
}

}
