#include "PackageInstall.h"

#include "FileCreation.h"
#include "UpdateHandles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace Cbt {

namespace {

    std::filesystem::path resolved(std::filesystem::path const& path)
    {
        std::error_code error;
        auto canonical = std::filesystem::weakly_canonical(path, error);
        return error ? path.lexically_normal() : canonical;
    }

}

bool is_installed_by_package(std::filesystem::path const& executable, PackageDatabase const& database)
{
    if (executable.empty() || database.package.empty())
        return false;
    std::ifstream list(database.info_folder / (database.package + ".list"));
    if (!list)
        return false;
    auto const running = resolved(executable);
    std::string line;
    while (std::getline(list, line)) {
        // Only an entry with the same file name can be the executable; the others are its folders
        // and the package's other files, and need not be resolved.
        if (line.empty() || line.front() != '/' || std::filesystem::path(line).filename() != running.filename())
            continue;
        if (resolved(line) == running)
            return true;
    }
    return false;
}

UpdateTarget resolve_update_target(UpdateTarget build, std::filesystem::path const& executable, PackageDatabase const& database)
{
    if (build.operating_system == "linux" && is_installed_by_package(executable, database))
        build.installer_kind = InstallerKind::Deb;
    return build;
}

bool is_debian_package(std::span<std::uint8_t const> bytes)
{
    // "!<arch>\n", then the first member's 16-byte name field: "debian-binary" padded with
    // spaces, or ended by "/" as GNU ar writes names.
    static constexpr std::string_view magic = "!<arch>\n";
    static constexpr std::string_view member = "debian-binary";
    if (bytes.size() < magic.size() + 60)
        return false;
    std::string_view const text(reinterpret_cast<char const*>(bytes.data()), magic.size() + 16);
    if (!text.starts_with(magic))
        return false;
    auto const name = text.substr(magic.size());
    if (!name.starts_with(member))
        return false;
    auto const rest = name.substr(member.size());
    return rest.find_first_not_of(' ', rest.starts_with('/') ? 1 : 0) == std::string_view::npos;
}

Result<PreparedPackage> prepare_package(std::span<std::uint8_t const> bytes, std::string const& package, std::string const& version, std::filesystem::path const& temporary_parent)
{
    if (!is_debian_package(bytes))
        return Error::invalid_input("invalid updater binary format: the release of a packaged install must be a Debian package");
    auto folder = TRY(TemporaryFolder::create(temporary_parent, package + "-" + version + "-updater-"));
    auto path = folder.path() / (package + "_" + version + ".deb");
    FileDescriptor file(create_new_file(path, 0644));
    if (!file.is_valid())
        return Error::unavailable("could not create " + path.string() + ": " + std::strerror(errno));
    for (std::size_t written = 0; written < bytes.size();) {
        auto const n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Error::unavailable("could not write " + path.string() + ": " + std::strerror(errno));
        written += static_cast<std::size_t>(n);
    }
    if (!file.close())
        return Error::unavailable("could not write " + path.string() + ": " + std::strerror(errno));
    return PreparedPackage { std::move(folder), std::move(path) };
}

Result<InstallerCommand> package_install_command(std::vector<std::string> const& tool, std::filesystem::path const& package_file)
{
    if (tool.empty() || tool.front().empty())
        return Error::refused("this build names no package tool, so a packaged install is not updated");
    InstallerCommand command { tool.front(), { tool.begin() + 1, tool.end() } };
    // apt takes an argument as a file only when it looks like a path; the temporary folder is
    // absolute, and this keeps a relative one from being read as a package name.
    command.arguments.push_back(package_file.is_absolute() ? package_file.string() : "./" + package_file.string());
    return command;
}

}
