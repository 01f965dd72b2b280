#include "AnswerFile.h"

#include "update/Minisign.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sodium.h>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Cbt {

namespace {

    constexpr std::string_view answer_file_extension = ".cbtanswers";
    constexpr std::size_t max_name_length = 120;
    constexpr int max_name_attempts = 1000;

    bool is_name_character(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    }

    std::string numbered_name(std::string_view name, int number)
    {
        if (number == 1)
            return std::string(name);
        auto stem = name.substr(0, name.size() - answer_file_extension.size());
        return std::string(stem) + "-" + std::to_string(number) + std::string(answer_file_extension);
    }

#ifdef _WIN32
    Error system_error(std::string what)
    {
        return Error::unavailable(what + ": error " + std::to_string(GetLastError()));
    }

    // A file made by this write and no one else's, closed however the write ends.
    class NewFile {
    public:
        enum class Outcome { Created,
            AlreadyThere,
            Failed };

        // CREATE_NEW: an answer file already there (an earlier save, another student's) is never
        // replaced.
        explicit NewFile(std::filesystem::path const& path)
            : m_handle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr))
        {
            if (m_handle != INVALID_HANDLE_VALUE)
                m_outcome = Outcome::Created;
            else if (DWORD const error = GetLastError(); error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                m_outcome = Outcome::AlreadyThere;
        }
        ~NewFile()
        {
            if (m_handle != INVALID_HANDLE_VALUE)
                CloseHandle(m_handle);
        }
        NewFile(NewFile const&) = delete;
        NewFile& operator=(NewFile const&) = delete;

        Outcome outcome() const { return m_outcome; }

        Result<void> write_all(std::vector<std::uint8_t> const& bytes)
        {
            std::size_t written = 0;
            while (written < bytes.size()) {
                DWORD const chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
                DWORD done = 0;
                if (!WriteFile(m_handle, bytes.data() + written, chunk, &done, nullptr) || done == 0)
                    return system_error("the file could not be written");
                written += done;
            }
            return {};
        }

        // Through the system's cache to the device itself, then closed (a close can fail too).
        bool flush_and_close()
        {
            bool const flushed = FlushFileBuffers(m_handle);
            bool const closed = CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE));
            return flushed && closed;
        }

    private:
        HANDLE m_handle { INVALID_HANDLE_VALUE };
        Outcome m_outcome { Outcome::Failed };
    };

    // Windows offers no flush of a folder's entries to a program: its file systems write them
    // themselves (NTFS through its journal, a removable drive set for quick removal, Windows'
    // default, at once), so the file's own flush is the last step.
    void flush_folder(std::filesystem::path const&) { }
#else
    Error system_error(std::string what)
    {
        return Error::unavailable(what + ": " + std::strerror(errno));
    }

    // A file made by this write and no one else's, closed however the write ends.
    class NewFile {
    public:
        enum class Outcome { Created,
            AlreadyThere,
            Failed };

        // O_EXCL: an answer file already there (an earlier save, another student's) is never
        // replaced.
        explicit NewFile(std::filesystem::path const& path)
            : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644))
        {
            if (m_fd >= 0)
                m_outcome = Outcome::Created;
            else if (errno == EEXIST)
                m_outcome = Outcome::AlreadyThere;
        }
        ~NewFile()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        NewFile(NewFile const&) = delete;
        NewFile& operator=(NewFile const&) = delete;

        Outcome outcome() const { return m_outcome; }

        Result<void> write_all(std::vector<std::uint8_t> const& bytes)
        {
            std::size_t written = 0;
            while (written < bytes.size()) {
                auto n = ::write(m_fd, bytes.data() + written, bytes.size() - written);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return system_error("the file could not be written");
                written += static_cast<std::size_t>(n);
            }
            return {};
        }

        // Through the system's cache to the device itself, then closed: closing can report a
        // write the device refused late, and the caller must see that.
        bool flush_and_close()
        {
            bool const flushed = ::fsync(m_fd) == 0;
            bool const closed = ::close(std::exchange(m_fd, -1)) == 0;
            return flushed && closed;
        }

    private:
        int m_fd { -1 };
        Outcome m_outcome { Outcome::Failed };
    };

    // The new name in the folder reaches the device too.
    void flush_folder(std::filesystem::path const& folder)
    {
        int const fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        ::fsync(fd);
        ::close(fd);
    }
#endif

}

Result<SchoolPublicKey> parse_school_public_key(std::string_view base64)
{
    auto bytes = decode_base64(base64);
    if (!bytes || bytes->size() != crypto_box_PUBLICKEYBYTES)
        return Error::invalid_input("the school's public key is not Base64 of 32 bytes");
    SchoolPublicKey key {};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

Result<std::vector<std::uint8_t>> seal_answers(std::string_view contents, SchoolPublicKey const& key)
{
    if (sodium_init() < 0)
        return Error::internal("the cryptography library could not start");
    if (contents.size() > max_answer_file_contents)
        return Error::invalid_input("the answers are too large for a file");
    std::vector<std::uint8_t> sealed(contents.size() + crypto_box_SEALBYTES);
    if (crypto_box_seal(sealed.data(), reinterpret_cast<unsigned char const*>(contents.data()), contents.size(), key.data()) != 0)
        return Error::internal("the answers could not be sealed");
    return sealed;
}

Result<void> check_answer_file_name(std::string_view name)
{
    if (name.empty() || name.size() > max_name_length || name.front() == '.')
        return Error::invalid_input("the file name is not a plain name");
    for (char c : name) {
        if (!is_name_character(c))
            return Error::invalid_input("the file name is not a plain name");
    }
    if (name.size() <= answer_file_extension.size() || !name.ends_with(answer_file_extension))
        return Error::invalid_input("the file name must end in .cbtanswers");
    return {};
}

Result<std::filesystem::path> write_answer_file(std::filesystem::path const& folder, std::string_view name, std::vector<std::uint8_t> const& bytes)
{
    TRY(check_answer_file_name(name));
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return Error::not_found("the chosen folder does not exist");
    for (int number = 1; number <= max_name_attempts; ++number) {
        auto path = folder / numbered_name(name, number);
        NewFile file(path);
        if (file.outcome() == NewFile::Outcome::AlreadyThere)
            continue;
        if (file.outcome() == NewFile::Outcome::Failed)
            return system_error("the file could not be created in the chosen folder");
        auto written = file.write_all(bytes);
        // A removable drive may be pulled right after the student is told the file is there.
        if (written.is_error() || !file.flush_and_close()) {
            auto failure = written.is_error() ? written.error() : system_error("the file could not be written to the device");
            std::filesystem::remove(path, error);
            return failure;
        }
        flush_folder(folder);
        return path;
    }
    return Error::unavailable("the chosen folder holds too many answer files of this name");
}

}
