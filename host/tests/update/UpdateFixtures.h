/*
 * Reads signing fixtures from the folder named by CBT_UPDATE_FIXTURES and turns text into bytes or
 * standard Base64 for the update tests.
 */
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sodium.h>
#include <string>
#include <string_view>
#include <vector>

// Files made by make-fixtures.sh with the minisign tool.
inline std::string read_update_fixture(std::string_view name)
{
    // A file that cannot be opened gives an empty string, not an error, so a wrong name shows up
    // later, where the contents are used.
    std::ifstream file(std::string(CBT_UPDATE_FIXTURES) + "/" + std::string(name), std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text)
{
    return { text.begin(), text.end() };
}

inline std::string base64_of(std::string_view text)
{
    std::string encoded(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<unsigned char const*>(text.data()), text.size(), sodium_base64_VARIANT_ORIGINAL);
    // The computed length counts the terminating zero that sodium writes, which must not stay in
    // the string: one byte of text needs 4 characters and the zero, so 5 is cut to 4.
    encoded.resize(encoded.size() - 1);
    return encoded;
}
