#pragma once

#include "Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Cbt {

using MinisignKeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
    MinisignKeyId key_id {};
    std::array<std::uint8_t, 32> key {};
};

enum class MinisignAlgorithm {
    // "Ed": Ed25519 over the bytes themselves.
    Pure,
    // "ED": Ed25519 over the BLAKE2b-512 hash of the bytes.
    Prehashed,
};

struct MinisignSignature {
    MinisignAlgorithm algorithm { MinisignAlgorithm::Prehashed };
    MinisignKeyId key_id {};
    std::array<std::uint8_t, 64> signature {};
    // Without its "trusted comment: " prefix; the global signature covers it.
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature {};
};

// Signature files are four short lines; anything much longer is not one.
inline constexpr std::size_t max_minisign_text_size = 4096;

// Standard Base64 with padding, nothing else allowed; surrounding white space is ignored.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view);

// The text of a minisign public-key file: an untrusted comment line, then the key line.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);
// The text of a minisign signature file: untrusted comment, signature, trusted comment, global
// signature.
Result<MinisignSignature> parse_minisign_signature(std::string_view text);

// Checks the key id, the signature over `bytes` and the global signature over the signature and
// the trusted comment. Succeeds only when all three hold.
Result<void> verify_minisign(std::span<std::uint8_t const> bytes, MinisignPublicKey const&, MinisignSignature const&);

// The whole check of a download: both inputs are Base64 of the files' texts (the key as the
// build was configured with it, the signature as the release manifest gives it).
Result<void> verify_minisign_download(std::span<std::uint8_t const> bytes, std::string_view public_key_base64, std::string_view signature_base64);

std::string format_key_id(MinisignKeyId const&);

}
