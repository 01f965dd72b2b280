#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace Cbt {

// The type of a served asset: the bytes' own signature wins for the image and font formats it can
// show (PNG, JPEG, icon, WOFF, WOFF2, TrueType); otherwise the suffix of the requested path, and a
// path with no suffix is a page (screen routes are served the single page).
std::string_view content_type_for(std::span<std::uint8_t const> bytes, std::string_view requested_path);

std::string_view content_type_by_signature(std::span<std::uint8_t const> bytes);
std::string_view content_type_by_suffix(std::string_view path);

}
