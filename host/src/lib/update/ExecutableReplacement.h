#pragma once

#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace Cbt {

// Whether the bytes are a Linux (ELF) executable.
bool is_elf_executable(std::span<std::uint8_t const> bytes);

// The Linux build's install step: the verified download is the new executable itself. It is
// written beside the installed one under a fresh name, made executable, flushed to disk, then
// renamed over it in one step, so the installed file is always either the old executable or the
// whole new one, never a part. Anything but an ELF executable is refused and nothing is touched.
Result<void> replace_executable(std::span<std::uint8_t const> bytes, std::filesystem::path const& installed);

}
