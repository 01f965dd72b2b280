/*
 * Builds a ZIP archive by chained calls: the constructor opens an archive on a growable memory
 * buffer, `file`, `symbolic_link` and `folder` append entries in call order, and `bytes` finishes
 * the archive and returns a copy of the buffer. That last call closes the archive, so it comes
 * once, after the entries have been added.
 */
#pragma once

#include <cstdint>
#include <list>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

// The Unix file types an archive records; Windows' C runtime does not name a link's.
#ifndef S_IFLNK
#define S_IFLNK 0120000
#endif

// Writes real ZIP archives in memory with libzip, including entries no honest packer would make.
class ZipBuilder {
public:
    ZipBuilder()
    {
        zip_error_t error;
        zip_error_init(&error);
        m_source = zip_source_buffer_create(nullptr, 0, 0, &error);
        m_archive = zip_open_from_source(m_source, ZIP_TRUNCATE, &error);
        zip_error_fini(&error);
        if (!m_archive)
            throw std::runtime_error("could not start a ZIP archive");
        // Opening the archive handed over the only reference to the buffer, which closing would
        // release. This extra one keeps the buffer readable after `zip_close`.
        zip_source_keep(m_source);
    }
    ZipBuilder(ZipBuilder const&) = delete;
    ZipBuilder& operator=(ZipBuilder const&) = delete;
    ~ZipBuilder()
    {
        if (m_archive)
            zip_discard(m_archive);
        zip_source_free(m_source);
    }

    ZipBuilder& file(std::string const& name, std::string contents, std::uint32_t unix_mode = S_IFREG | 0644)
    {
        // libzip only borrows the contents until the archive is closed. A list never moves its
        // strings as more are added, whereas a vector could.
        auto const& kept = m_contents.emplace_back(std::move(contents));
        auto* source = zip_source_buffer(m_archive, kept.data(), kept.size(), 0);
        auto const index = zip_file_add(m_archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            throw std::runtime_error("could not add " + name);
        // The Unix mode sits in the upper 16 bits of the attributes: 0100644 becomes 0x81A40000.
        zip_file_set_external_attributes(m_archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, unix_mode << 16);
        return *this;
    }

    ZipBuilder& symbolic_link(std::string const& name, std::string const& target)
    {
        return file(name, target, S_IFLNK | 0777);
    }

    ZipBuilder& folder(std::string const& name)
    {
        if (zip_dir_add(m_archive, name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
            throw std::runtime_error("could not add " + name);
        return *this;
    }

    std::vector<std::uint8_t> bytes()
    {
        if (zip_close(m_archive) != 0)
            throw std::runtime_error("could not finish the ZIP archive");
        // A successful close has freed the archive; null stops the destructor from discarding it
        // again.
        m_archive = nullptr;
        std::vector<std::uint8_t> bytes;
        zip_source_open(m_source);
        zip_source_seek(m_source, 0, SEEK_END);
        bytes.resize(static_cast<std::size_t>(zip_source_tell(m_source)));
        zip_source_seek(m_source, 0, SEEK_SET);
        zip_source_read(m_source, bytes.data(), bytes.size());
        zip_source_close(m_source);
        return bytes;
    }

private:
    zip_source_t* m_source { nullptr };
    zip_t* m_archive { nullptr };
    std::list<std::string> m_contents;
};
