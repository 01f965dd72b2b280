#pragma once

#include "Installer.h"
#include "Result.h"
#include "TemporaryFolder.h"
#include "UpdateTarget.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace Cbt {

// Where the system's package tool lists the files of each installed package: dpkg keeps one
// "<package>.list" per package in its info folder, one absolute path a line.
struct PackageDatabase {
    std::filesystem::path info_folder;
    std::string package;
};

// Whether `executable` is a file of the package, so the package tool owns it and nothing else may
// rewrite it. The list names paths as the package installed them; the running executable is
// known by the path it resolves to, so both are compared resolved.
bool is_installed_by_package(std::filesystem::path const& executable, PackageDatabase const&);

// The target the running copy updates as. A Linux executable that the package tool owns is
// updated by a release of the package ("deb"); any other keeps the build's own target.
UpdateTarget resolve_update_target(UpdateTarget build, std::filesystem::path const& executable, PackageDatabase const&);

// Whether the bytes are a Debian binary package: an "ar" archive whose first member is
// "debian-binary".
bool is_debian_package(std::span<std::uint8_t const> bytes);

// A verified package written for the package tool, in a temporary folder removed when this goes.
struct PreparedPackage {
    TemporaryFolder folder;
    std::filesystem::path path;
};

// Writes the verified bytes as "<package>_<version>.deb" into a new folder
// "<package>-<version>-updater-<random>" under `temporary_parent`. Anything but a Debian package
// is refused and nothing is written.
Result<PreparedPackage> prepare_package(std::span<std::uint8_t const> bytes, std::string const& package, std::string const& version, std::filesystem::path const& temporary_parent);

// The package tool's command (its program and leading arguments, such as
// "pkexec apt-get install -y") with the package file last.
Result<InstallerCommand> package_install_command(std::vector<std::string> const& tool, std::filesystem::path const& package_file);

}
