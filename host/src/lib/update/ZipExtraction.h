#pragma once

#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Cbt {

struct ZipLimits {
    std::size_t max_entries { 4096 };
    // Unpacked bytes of all entries together.
    std::uint64_t max_total_size { 1024ull * 1024 * 1024 };
};

// The files written, in the archive's order.
struct ExtractedFiles {
    std::vector<std::filesystem::path> paths;
};

// Whether an entry name stays inside the folder it is unpacked into: relative, no "..", no
// drive or stream designator (":"), no NUL. Both "/" and "\" separate folders, as on Windows.
bool is_safe_zip_entry_name(std::string_view name);

// Unpacks the ZIP archive `bytes` into `folder`, which must be new and empty. An entry that would
// leave the folder (an absolute name, "..", a symbolic link), more entries than allowed or more
// bytes than allowed refuse the whole archive; what was written so far stays in `folder` for its
// owner to remove.
Result<ExtractedFiles> extract_zip(std::span<std::uint8_t const> bytes, std::filesystem::path const& folder, ZipLimits const& = {});

bool is_zip_archive(std::span<std::uint8_t const> bytes);

}
