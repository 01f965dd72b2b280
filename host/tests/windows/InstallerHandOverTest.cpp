// The hand-over to the setup program through the Windows shell: the stand-in setup program
// (record_arguments.cpp) writes down the arguments Windows' own parser gives it, which must be
// exactly the switches and the host's own arguments, whatever quotes, spaces and backslashes
// those hold, and from a folder whose name has spaces, as the updater's temporary folder does.
#include "Installer.h"
#include "ProgramLauncher.h"
#include "windows/WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

using namespace Cbt;
namespace fs = std::filesystem;

namespace {

// The arguments of a whole record (their count, then each, all ended by a NUL); none for a part.
std::optional<std::vector<std::string>> parse_record(std::string const& record)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = record.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(record.substr(start, end - start));
    if (fields.empty() || start != record.size() || fields.front() != std::to_string(fields.size() - 1))
        return std::nullopt;
    fields.erase(fields.begin());
    return fields;
}

// The stand-in runs on its own and writes its record when it has run. Waits for a whole record,
// up to a bound far beyond the start of a small program.
std::optional<std::vector<std::string>> wait_for_record(fs::path const& path)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(path)) {
            std::ifstream file(path, std::ios::binary);
            if (auto arguments = parse_record({ std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() }))
                return arguments;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

}

TEST(InstallerHandOver, SetupProgramReceivesExactlyTheSwitchesAndTheHostArguments)
{
    auto const folder = fs::temp_directory_path() / "TAV CBT-1.0.3-updater-handover test";
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto const setup = folder / "TAV CBT-1.0.3-installer.exe";
    fs::copy_file(CBT_RECORD_ARGUMENTS_PROGRAM, setup);

    std::vector<std::string> const passive = { "/P", "/R", "/UPDATE", "/ARGS" };
    struct Row {
        char const* name;
        std::vector<std::string> host_arguments;
    } const rows[] = {
        { "no arguments", {} },
        { "plain words", { "--kiosk", "-v" } },
        { "spaces and a trailing backslash", { "C:\\Exam Files\\", "two words" } },
        { "quotes and backslashes before them", { "say \"hi\"", "a\\\"b", "\\\\server\\share\\" } },
        { "empty and tab", { "", "tab\there" } },
        { "text beyond ASCII", { "Prüfung ελληνικά" } },
    };
    int run = 0;
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const record = folder / ("record-" + std::to_string(run++));
        SetEnvironmentVariableW(L"CBT_RECORD_ARGUMENTS", record.wstring().c_str());
        auto const command = installer_command(InstallerType::Nsis, setup, InstallMode::Passive, row.host_arguments, std::nullopt);
        auto const started = start_program(command.program, command.arguments);
        ASSERT_FALSE(started.is_error()) << started.error().message;
        auto const recorded = wait_for_record(record);
        ASSERT_TRUE(recorded.has_value()) << "the setup program wrote no whole record";
        auto expected = passive;
        expected.insert(expected.end(), row.host_arguments.begin(), row.host_arguments.end());
        EXPECT_EQ(*recorded, expected);
    }
    fs::remove_all(folder);
}

TEST(InstallerHandOver, MissingSetupProgramIsAnError)
{
    auto const missing = fs::temp_directory_path() / "no such folder" / "setup.exe";
    auto const command = installer_command(InstallerType::Nsis, missing, InstallMode::Passive, {}, std::nullopt);
    auto const started = start_program(command.program, command.arguments);
    ASSERT_TRUE(started.is_error());
    EXPECT_NE(started.error().message.find("could not be started"), std::string::npos) << started.error().message;
}
