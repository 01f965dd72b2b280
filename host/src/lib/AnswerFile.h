#pragma once

#include "Result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Cbt {

// A student's answers kept in a file when the exam server cannot be reached before the exam ends:
// sealed to the school's public key (an anonymous sealed box: only the holder of the school's
// secret key can open it, and any change to the file makes it unopenable), and written to a folder
// the student chose, usually a removable drive the invigilator collects.

using SchoolPublicKey = std::array<std::uint8_t, 32>;

// The school's public key of this build (the CMake setting CBT_SCHOOL_PUBLIC_KEY, Base64 of 32
// bytes); empty when the build has none, and then no answer file can be made.
std::string_view school_public_key_setting();

// The key from its Base64 text; an error for anything but 32 bytes.
Result<SchoolPublicKey> parse_school_public_key(std::string_view base64);

// The answers' text sealed to `key`: 48 bytes longer than the text.
Result<std::vector<std::uint8_t>> seal_answers(std::string_view contents, SchoolPublicKey const&);

// The largest answer text a file takes: far above any paper's written answers, far below memory.
constexpr std::size_t max_answer_file_contents = 32 * 1024 * 1024;

// A file name the page may ask for: 1 to 120 letters, digits, '.', '-' and '_', not starting with
// '.', ending in ".cbtanswers". Anything else (a folder part, a hidden file) is refused.
Result<void> check_answer_file_name(std::string_view name);

// Writes `bytes` as `name` in `folder` and flushes it to the device before answering; never
// replaces a file already there (the next free "name-2", "name-3", … is taken). Gives the path written.
Result<std::filesystem::path> write_answer_file(std::filesystem::path const& folder, std::string_view name, std::vector<std::uint8_t> const& bytes);

}
