/*
 * Unpacks a ZIP archive held in memory into a folder, refusing the whole archive at the first
 * entry that breaks a rule. For each entry extract_zip() checks the name and the file type before
 * it touches the disk, then makes the parent folders, then copies the contents in blocks while
 * counting them against the size limit. Checking and path building split names with the same
 * name_parts(), so both see the same parts. Files from earlier entries may already be written when
 * a later one is refused.
 */
#include "ZipExtraction.h"

#include "FileCreation.h"
#include "UpdateHandles.h"

#include <cerrno>
#include <cstring>

namespace Cbt {

namespace {

    // Splits at both kinds of slash and drops empty and "." parts, so "a//./b\c" gives "a", "b",
    // "c". The parts point into `name`, which must outlive them.
    std::vector<std::string_view> name_parts(std::string_view name)
    {
        std::vector<std::string_view> parts;
        std::size_t start = 0;
        // Runs one step past the last character so that the final part, which no separator
        // follows, is taken too.
        for (std::size_t i = 0; i <= name.size(); ++i) {
            if (i == name.size() || name[i] == '/' || name[i] == '\\') {
                auto const part = name.substr(start, i - start);
                if (!part.empty() && part != ".")
                    parts.push_back(part);
                start = i + 1;
            }
        }
        return parts;
    }

    // The file type and permission bits of a ZIP entry made on a Unix system (the high half of its
    // external attributes), as Unix defines them whatever system reads the archive.
    constexpr zip_uint32_t unix_type_mask = 0170000;
    constexpr zip_uint32_t unix_symbolic_link = 0120000;

    bool is_symbolic_link(zip_t* archive, zip_uint64_t index)
    {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
            return false;
        // The Unix mode sits in the upper 16 bits: attributes 0xA1FF0000 shift down to octal
        // 0120777, and the mask leaves 0120000, a symbolic link. For entries made on another
        // system these bits mean nothing, so they count as no link.
        return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & unix_type_mask) == unix_symbolic_link;
    }

    // One execute bit is enough, whether for owner, group or others.
    bool is_executable(zip_t* archive, zip_uint64_t index)
    {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
            return false;
        return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0111) != 0;
    }

    // `why` continues the sentence after the quoted name, so it starts with a verb.
    Error refused_entry(std::string_view name, std::string_view why)
    {
        return Error::refused("the update archive's entry \"" + std::string(name) + "\" " + std::string(why));
    }

    // Tries to create first and looks at errno afterwards, so the usual case of a folder shared by
    // several entries needs no separate check beforehand.
    Result<void> make_folder(std::filesystem::path const& path)
    {
        if (create_private_folder(path))
            return {};
        // An existing real folder (made for an earlier entry) is fine; a file or link in its place is not.
        if (errno == EEXIST && is_real_folder(path))
            return {};
        return Error::unavailable("could not create the folder " + path.string() + ": " + std::strerror(errno));
    }

}

bool is_safe_zip_entry_name(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    if (name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos)
        return false;
    // The rule is about whole parts: "a..b" passes, while "a/../b" is refused although it would
    // end up inside the folder. A name such as "./" has no parts left and is refused too, so
    // extract_zip() can take the last part without checking.
    auto const parts = name_parts(name);
    if (parts.empty())
        return false;
    for (auto part : parts) {
        if (part == "..")
            return false;
    }
    return true;
}

bool is_zip_archive(std::span<std::uint8_t const> bytes)
{
    // A ZIP file starts with "PK" 3 4 for its first entry, or "PK" 5 6 when it has no entries. The
    // length is tested first so that shorter input is never indexed.
    return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K'
        && ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6));
}

Result<ExtractedFiles> extract_zip(std::span<std::uint8_t const> bytes, std::filesystem::path const& folder, ZipLimits const& limits)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the bytes. It reads them in place, so the caller's buffer has
    // to stay alive until the archive is closed.
    ZipSourcePtr source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error));
    if (!source) {
        zip_error_fini(&error);
        return Error::internal("could not read the update archive");
    }
    ZipArchivePtr archive(zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        return Error::invalid_input("the update archive is not a valid ZIP archive: " + message);
    }
    // The archive now owns the source.
    (void)source.release();
    zip_error_fini(&error);

    auto const count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.max_entries)
        return Error::refused("the update archive has more than " + std::to_string(limits.max_entries) + " entries");

    ExtractedFiles extracted;
    // A file's contents are abandoned once this passes the limit, so it is within the limit
    // whenever a new entry starts and the subtraction below cannot wrap. With a limit of 100 and
    // 70 bytes written, a declared size of 31 is refused and 30 goes on.
    std::uint64_t total = 0;
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            return Error::invalid_input("the update archive has an unreadable entry");
        std::string_view const name = stat.name;
        if (!is_safe_zip_entry_name(name))
            return refused_entry(name, "leaves the folder it is unpacked into");
        if (is_symbolic_link(archive.get(), index))
            return refused_entry(name, "is a symbolic link");

        auto const parts = name_parts(name);
        auto path = folder;
        // Makes the parents only: "a/b/c.txt" creates "a" and "a/b". An archive need not list its
        // folders as entries of their own.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            path /= std::string(parts[i]);
            TRY(make_folder(path));
        }
        path /= std::string(parts.back());
        // Read from the name itself, because name_parts() drops the trailing separator that marks
        // a folder.
        bool const is_folder = name.back() == '/' || name.back() == '\\';
        if (is_folder) {
            TRY(make_folder(path));
            continue;
        }

        // The declared size is checked first so an obvious bomb is refused without unpacking,
        // and the bytes actually read are counted as well, since the declaration can lie.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limits.max_total_size - total)
            return Error::refused("the update archive unpacks to more than " + std::to_string(limits.max_total_size) + " bytes");

        ZipFilePtr entry(zip_fopen_index(archive.get(), index, 0));
        if (!entry)
            return refused_entry(name, std::string("cannot be read: ") + zip_strerror(archive.get()));
        unsigned const mode = is_executable(archive.get(), index) ? 0700 : 0600;
        FileDescriptor file(create_new_file(path, mode));
        if (!file.is_valid())
            return Error::unavailable("could not create " + path.string() + ": " + std::strerror(errno));

        char buffer[64 * 1024];
        while (true) {
            auto const read = zip_fread(entry.get(), buffer, sizeof buffer);
            if (read < 0)
                return refused_entry(name, std::string("is damaged: ") + zip_file_strerror(entry.get()));
            if (read == 0)
                break;
            // Counted before writing, so the block that crosses the limit does not reach the disk.
            total += static_cast<std::uint64_t>(read);
            if (total > limits.max_total_size)
                return Error::refused("the update archive unpacks to more than " + std::to_string(limits.max_total_size) + " bytes");
            // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
            // An interrupted call wrote nothing and is repeated.
            for (zip_int64_t written = 0; written < read;) {
                auto const n = ::write(file.get(), buffer + written, static_cast<std::size_t>(read - written));
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    return Error::unavailable("could not write " + path.string() + ": " + std::strerror(errno));
                }
                written += n;
            }
        }
        // Some file systems report a failed write only on closing, so the file counts as extracted
        // only after this succeeds.
        if (!file.close())
            return Error::unavailable("could not write " + path.string() + ": " + std::strerror(errno));
        extracted.paths.push_back(std::move(path));
    }
    return extracted;
}

}
