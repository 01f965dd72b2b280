/*
 * Turns downloaded bytes into an installer file on disk that can be started. The leading bytes
 * decide the route: an archive is unpacked and searched, while a bare executable or installer
 * package is written out under a generated name. Either way the result carries the temporary
 * folder along with the path, because the path is of use only while that folder exists.
 */
#include "Installer.h"

#include "FileCreation.h"
#include "UpdateHandles.h"

#include <cerrno>
#include <cstring>

namespace Cbt {

namespace {

    // The length test must come first: with a text shorter than the suffix, the unsigned
    // subtraction would wrap round. Case matters, so ".EXE" does not match ".exe".
    bool ends_with(std::string const& text, std::string_view suffix)
    {
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    // Mode 0700 limits the file to its owner and lets it be executed.
    Result<void> write_file(std::filesystem::path const& path, std::span<std::uint8_t const> bytes)
    {
        FileDescriptor file(create_new_file(path, 0700));
        if (!file.is_valid())
            return Error::unavailable("could not create " + path.string() + ": " + std::strerror(errno));
        // A write may take fewer bytes than asked. If 6 of 10 are taken, the next call starts at
        // offset 6 and asks for 4.
        for (std::size_t written = 0; written < bytes.size();) {
            auto const n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return Error::unavailable("could not write " + path.string() + ": " + std::strerror(errno));
            }
            written += static_cast<std::size_t>(n);
        }
        // Some write errors appear only on closing, so success is reported only after that.
        if (!file.close())
            return Error::unavailable("could not write " + path.string() + ": " + std::strerror(errno));
        return {};
    }

}

BinaryFormat detect_binary_format(std::span<std::uint8_t const> bytes)
{
    static constexpr std::uint8_t compound_file[] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };
    if (is_zip_archive(bytes))
        return BinaryFormat::Zip;
    // Each length test guards the reads after it, so empty or very short input falls through to
    // Other.
    if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z')
        return BinaryFormat::WindowsExecutable;
    if (bytes.size() >= sizeof compound_file && std::memcmp(bytes.data(), compound_file, sizeof compound_file) == 0)
        return BinaryFormat::WindowsInstallerPackage;
    return BinaryFormat::Other;
}

Result<PreparedInstaller> prepare_installer(std::span<std::uint8_t const> bytes, InstallerNaming const& naming, std::filesystem::path const& temporary_parent, ZipLimits const& limits)
{
    auto const prefix = naming.product_name + "-" + naming.version + "-updater-";
    auto const format = detect_binary_format(bytes);

    if (format == BinaryFormat::Zip) {
        auto folder = TRY(TemporaryFolder::create(temporary_parent, prefix));
        auto const extracted = TRY(extract_zip(bytes, folder.path(), limits));
        // The order of the extracted paths decides: an ".msi" listed before an ".exe" wins.
        for (auto const& path : extracted.paths) {
            auto const name = path.filename().string();
            if (ends_with(name, ".exe"))
                return PreparedInstaller { std::move(folder), path, InstallerType::Nsis };
            if (ends_with(name, ".msi"))
                return PreparedInstaller { std::move(folder), path, InstallerType::Msi };
        }
        return Error::not_found("binary for the current target not found in the archive");
    }

    if (format != BinaryFormat::WindowsExecutable && format != BinaryFormat::WindowsInstallerPackage)
        return Error::invalid_input("invalid updater binary format");
    auto const type = format == BinaryFormat::WindowsExecutable ? InstallerType::Nsis : InstallerType::Msi;
    // Created only after the format is accepted, so refused bytes leave no folder behind.
    auto folder = TRY(TemporaryFolder::create(temporary_parent, prefix));
    auto path = folder.path() / (naming.product_name + "-" + naming.version + "-installer" + (type == InstallerType::Nsis ? ".exe" : ".msi"));
    TRY(write_file(path, bytes));
    return PreparedInstaller { std::move(folder), std::move(path), type };
}

}
