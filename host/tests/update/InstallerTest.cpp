/*
 * Follows a downloaded update from its bytes to the command that would start it. The first bytes
 * decide the format, prepare_installer writes or unpacks the installer into a temporary folder of
 * its own, and installer_command builds the program and arguments from the resulting type and
 * path. The prepared result owns its folder, so the file exists only as long as that result does.
 * The commands are compared as text and not run.
 */
#include "Installer.h"
#include "ZipBuilder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace Cbt;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text)
{
    return { text.begin(), text.end() };
}

// The space after \xE1 also ends the hex escape, which would otherwise take in any hex digits that
// followed it.
std::string const msi_start = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 package";

std::string read_file(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

// Gives a test its own empty parent folder. The checks that nothing was left behind rely on this,
// so rows that prepare an installer create a new one each time.
struct Parent {
    TemporaryFolder folder = TemporaryFolder::create(fs::temp_directory_path(), "cbt-installer-test-").release_value();
};

// Both values show up in the names on disk: the file is "TAV CBT-1.0.3-installer.exe" and its
// folder starts with "TAV CBT-1.0.3-updater-".
InstallerNaming const naming { "TAV CBT", "1.0.3" };

}

TEST(Installer, FormatFromTheFirstBytes)
{
    // "\x7f" and "ELF" are separate literals because E is a hex digit and would be read as part of
    // the escape. The one-byte and empty rows check that short input gives Other.
    struct Row {
        char const* name;
        std::string bytes;
        BinaryFormat format;
    } const rows[] = {
        { "executable", "MZ\x90", BinaryFormat::WindowsExecutable },
        { "installer package", msi_start, BinaryFormat::WindowsInstallerPackage },
        { "zip", std::string("PK\x03\x04", 4), BinaryFormat::Zip },
        { "empty zip", std::string("PK\x05\x06", 4), BinaryFormat::Zip },
        { "linux executable", "\x7f"
                              "ELF",
            BinaryFormat::Other },
        { "one byte", "M", BinaryFormat::Other },
        { "nothing", "", BinaryFormat::Other },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(detect_binary_format(bytes_of(row.bytes)), row.format);
    }
}

TEST(Installer, BareInstallersAreWrittenUnderTheirReleaseName)
{
    struct Row {
        char const* name;
        std::string bytes;
        InstallerType type;
        std::string file_name;
    } const rows[] = {
        { "setup program", "MZ setup program", InstallerType::Nsis, "TAV CBT-1.0.3-installer.exe" },
        { "installer package", msi_start, InstallerType::Msi, "TAV CBT-1.0.3-installer.msi" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Parent parent;
        // Declared outside the inner scope so the path can still be checked after the prepared
        // installer has been destroyed.
        fs::path folder;
        {
            auto prepared = prepare_installer(bytes_of(row.bytes), naming, parent.folder.path());
            // The streamed message is evaluated only when the assertion fails, so error() is not
            // called on a success.
            ASSERT_FALSE(prepared.is_error()) << prepared.error().message;
            auto const& installer = prepared.value();
            folder = installer.folder.path();
            EXPECT_EQ(installer.type, row.type);
            EXPECT_EQ(installer.path, folder / row.file_name);
            EXPECT_EQ(folder.parent_path(), parent.folder.path());
            EXPECT_TRUE(folder.filename().string().starts_with("TAV CBT-1.0.3-updater-"));
            // Six more characters follow the prefix, which lets several folders for the same
            // release stand side by side.
            EXPECT_EQ(folder.filename().string().size(), std::string("TAV CBT-1.0.3-updater-").size() + 6);
            EXPECT_EQ(read_file(installer.path), row.bytes);
        }
        // Not kept: gone with its owner.
        EXPECT_FALSE(fs::exists(folder));
    }
}

TEST(Installer, ArchivesGiveTheirFirstInstaller)
{
    // The order of entries in the archive decides, not the kind of installer: the first two rows
    // hold both kinds in opposite order. "setup.exe.txt" must not match, as ".exe" is not its
    // final extension.
    struct Row {
        char const* name;
        std::vector<std::uint8_t> bytes;
        std::string_view installer; // file name; empty: the error
        InstallerType type;
    } const rows[] = {
        { "package before program", ZipBuilder().file("readme.txt", "r").file("x/setup.msi", msi_start).file("setup.exe", "MZ").bytes(), "setup.msi", InstallerType::Msi },
        { "program before package", ZipBuilder().file("setup.exe", "MZ").file("setup.msi", msi_start).bytes(), "setup.exe", InstallerType::Nsis },
        { "no installer", ZipBuilder().file("readme.txt", "r").file("setup.exe.txt", "no").bytes(), "", InstallerType::Nsis },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Parent parent;
        auto const prepared = prepare_installer(row.bytes, naming, parent.folder.path());
        if (row.installer.empty()) {
            ASSERT_TRUE(prepared.is_error());
            EXPECT_EQ(prepared.error().message, "binary for the current target not found in the archive");
            // The unpacked folder went with the failure.
            EXPECT_TRUE(fs::is_empty(parent.folder.path()));
            // There is no value to look at after a failure, so the checks below must be skipped.
            continue;
        }
        ASSERT_FALSE(prepared.is_error()) << prepared.error().message;
        EXPECT_EQ(prepared.value().path.filename(), row.installer);
        EXPECT_EQ(prepared.value().type, row.type);
        EXPECT_EQ(prepared.value().folder.path().parent_path(), parent.folder.path());
        // Taken relative to the owning folder, a path inside it starts with a plain name, while
        // one outside starts with ".." or has no relative form and comes back empty. The installer
        // must be inside, or it would not be removed with the folder.
        auto const inside = prepared.value().path.lexically_relative(prepared.value().folder.path());
        EXPECT_FALSE(inside.empty() || *inside.begin() == "..") << prepared.value().path;
    }
}

TEST(Installer, OtherBytesAreNotAnInstaller)
{
    Parent parent;
    auto const prepared = prepare_installer(bytes_of("\x7f"
                                                     "ELF program"),
        naming, parent.folder.path());
    ASSERT_TRUE(prepared.is_error());
    EXPECT_EQ(prepared.error().message, "invalid updater binary format");
    // The refusal must not leave a temporary folder in the parent.
    EXPECT_TRUE(fs::is_empty(parent.folder.path()));
}

TEST(Installer, ArgumentsOfBothKinds)
{
    fs::path const exe = "C:\\Temp\\TAV CBT-1.0.3-updater-abc123\\TAV CBT-1.0.3-installer.exe";
    fs::path const msi = "C:\\Temp\\TAV CBT-1.0.3-updater-abc123\\TAV CBT-1.0.3-installer.msi";
    std::vector<std::string> const none;
    // The second argument has a space and ends in a backslash. Quoted, that backslash must be
    // doubled, or it would escape the closing quote.
    std::vector<std::string> const host_arguments = { "--kiosk", "C:\\Exam Files\\" };

    struct Row {
        char const* name;
        InstallerType type;
        InstallMode mode;
        // A reference, so the vectors it names must outlive the table; both are declared above it.
        std::vector<std::string> const& host_arguments;
        // Matters for packages alone: "C:\Windows" gives the full path of msiexec.exe under
        // System32, and without a value the bare program name is used. The first row sets it for a
        // setup program, where it changes nothing.
        std::optional<std::string> system_root;
        // Setup programs get the host's arguments as separate entries after "/ARGS", which
        // therefore has to come last of the switches. Packages get them joined by spaces inside
        // the single LAUNCHAPPARGS entry, which stays present with empty quotes when there are
        // none.
        InstallerCommand expected;
    } const rows[] = {
        { "setup program, passive", InstallerType::Nsis, InstallMode::Passive, none, "C:\\Windows", { exe.string(), { "/P", "/R", "/UPDATE", "/ARGS" } } },
        { "setup program, passive, with arguments", InstallerType::Nsis, InstallMode::Passive, host_arguments, {}, { exe.string(), { "/P", "/R", "/UPDATE", "/ARGS", "--kiosk", "\"C:\\Exam Files\\\\\"" } } },
        { "setup program, quiet", InstallerType::Nsis, InstallMode::Quiet, none, {}, { exe.string(), { "/S", "/R", "/UPDATE", "/ARGS" } } },
        { "setup program, basic interface", InstallerType::Nsis, InstallMode::BasicUi, none, {}, { exe.string(), { "/UPDATE", "/ARGS" } } },
        { "package, passive", InstallerType::Msi, InstallMode::Passive, none, "C:\\Windows", { "C:\\Windows\\System32\\msiexec.exe", { "/i", msi.string(), "/passive", "/promptrestart", "AUTOLAUNCHAPP=True", "LAUNCHAPPARGS=\"\"" } } },
        { "package, no SYSTEMROOT", InstallerType::Msi, InstallMode::Passive, host_arguments, {}, { "msiexec.exe", { "/i", msi.string(), "/passive", "/promptrestart", "AUTOLAUNCHAPP=True", "LAUNCHAPPARGS=\"--kiosk \"C:\\Exam Files\\\\\"\"" } } },
        { "package, quiet", InstallerType::Msi, InstallMode::Quiet, none, {}, { "msiexec.exe", { "/i", msi.string(), "/quiet", "/promptrestart", "AUTOLAUNCHAPP=True", "LAUNCHAPPARGS=\"\"" } } },
        { "package, basic interface", InstallerType::Msi, InstallMode::BasicUi, none, {}, { "msiexec.exe", { "/i", msi.string(), "/qb+", "/promptrestart", "AUTOLAUNCHAPP=True", "LAUNCHAPPARGS=\"\"" } } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const command = installer_command(row.type, row.type == InstallerType::Nsis ? exe : msi, row.mode, row.host_arguments, row.system_root);
        EXPECT_EQ(command.program, row.expected.program);
        EXPECT_EQ(command.arguments, row.expected.arguments);
    }
}

TEST(Installer, WindowsArgumentQuoting)
{
    struct Row {
        std::string_view argument;
        std::string_view quoted;
    } const rows[] = {
        { "plain", "plain" },
        { "C:\\path\\file", "C:\\path\\file" },
        { "", "\"\"" },
        { "two words", "\"two words\"" },
        { "say \"hi\"", "\"say \\\"hi\\\"\"" },
        { "trailing\\ slash\\", "\"trailing\\ slash\\\\\"" },
        { "a\\\"b", "\"a\\\\\\\"b\"" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.argument));
        EXPECT_EQ(escape_windows_argument(row.argument), row.quoted);
    }
}
