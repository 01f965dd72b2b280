#pragma once

#include "Result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Cbt {

// Decodes a whole brotli stream whose decoded size is known from the table. A stream that decodes
// to any other size is an error, so a damaged entry is never served cut short.
Result<std::vector<std::uint8_t>> brotli_decompress(std::span<std::uint8_t const> compressed, std::size_t expected_size);

}
