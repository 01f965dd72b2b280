#pragma once

#include "Result.h"
#include "TemporaryFolder.h"
#include "ZipExtraction.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Cbt {

enum class InstallerType {
    // An NSIS setup program (".exe").
    Nsis,
    // A Windows Installer package (".msi").
    Msi,
};

// How much the installer may show and ask.
enum class InstallMode {
    // Progress shown, no questions asked.
    Passive,
    // Nothing shown.
    Quiet,
    // The installer's own basic interface.
    BasicUi,
};

// What the downloaded bytes are, by their first bytes.
enum class BinaryFormat {
    Zip,
    WindowsExecutable,
    WindowsInstallerPackage,
    Other,
};
BinaryFormat detect_binary_format(std::span<std::uint8_t const> bytes);

// An installer ready to start, in a temporary folder removed when this goes unless kept.
struct PreparedInstaller {
    TemporaryFolder folder;
    std::filesystem::path path;
    InstallerType type { InstallerType::Nsis };
};

struct InstallerNaming {
    std::string product_name;
    std::string version;
};

// Finds the installer in a verified download. A ZIP archive is unpacked into a new temporary
// folder and its first ".exe" or ".msi" is the installer; otherwise the bytes must themselves be
// a Windows executable or installer package, and are written as
// "<product>-<version>-installer.exe" (or ".msi") into a new folder
// "<product>-<version>-updater-<random>" under `temporary_parent`.
Result<PreparedInstaller> prepare_installer(std::span<std::uint8_t const> bytes, InstallerNaming const&, std::filesystem::path const& temporary_parent, ZipLimits const& = {});

struct InstallerCommand {
    std::string program;
    std::vector<std::string> arguments;
};

// Quotes one argument so that the Windows command-line parser gives it back unchanged.
std::string escape_windows_argument(std::string_view);

// The program to start and its arguments. `host_arguments` are the running host's own
// command-line arguments (without the program), handed on so the installed copy restarts with
// them; `system_root` is the SYSTEMROOT setting, if any.
InstallerCommand installer_command(InstallerType, std::filesystem::path const& installer, InstallMode, std::span<std::string const> host_arguments, std::optional<std::string> const& system_root);

}
