#include "AnswerFile.h"

#include "update/Minisign.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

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

    Error system_error(std::string what)
    {
        return Error::unavailable(what + ": " + std::strerror(errno));
    }

    // Closes the descriptor however the write ends.
    class FileDescriptor {
    public:
        explicit FileDescriptor(int fd)
            : m_fd(fd)
        {
        }
        ~FileDescriptor()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        FileDescriptor(FileDescriptor const&) = delete;
        FileDescriptor& operator=(FileDescriptor const&) = delete;

        int get() const { return m_fd; }
        // Closing can report a write the device refused late; the caller must see that.
        bool close()
        {
            int fd = m_fd;
            m_fd = -1;
            return ::close(fd) == 0;
        }

    private:
        int m_fd { -1 };
    };

    Result<void> write_all(int fd, std::vector<std::uint8_t> const& bytes)
    {
        std::size_t written = 0;
        while (written < bytes.size()) {
            auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return system_error("the file could not be written");
            written += static_cast<std::size_t>(n);
        }
        return {};
    }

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
        // O_EXCL: an answer file already there (an earlier save, another student's) is never replaced.
        FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (file.get() < 0) {
            if (errno == EEXIST)
                continue;
            return system_error("the file could not be created in the chosen folder");
        }
        auto written = write_all(file.get(), bytes);
        // A removable drive may be pulled right after the student is told the file is there.
        if (written.is_error() || ::fsync(file.get()) != 0 || !file.close()) {
            auto failure = written.is_error() ? written.error() : system_error("the file could not be written to the device");
            std::filesystem::remove(path, error);
            return failure;
        }
        FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (directory.get() >= 0)
            ::fsync(directory.get());
        return path;
    }
    return Error::unavailable("the chosen folder holds too many answer files of this name");
}

}
