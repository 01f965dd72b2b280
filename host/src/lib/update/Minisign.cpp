/*
 * Checks that a download was signed by the holder of a given minisign key. The key and signature
 * arrive as Base64 text, are decoded to the text of their files, split into lines and parsed into
 * fixed-size fields, whose own lines are Base64 again. Verification then compares key ids, checks
 * the signature over the download, and last checks the global signature that ties the trusted
 * comment to it. Each stage returns an error at the first mismatch, so later stages can rely on
 * the sizes and markers tested before them.
 */
#include "Minisign.h"

#include <algorithm>
#include <sodium.h>

namespace Cbt {

namespace {

    // Returns a view into the caller's text, not a copy; text of nothing but white space gives an
    // empty view.
    std::string_view trim(std::string_view text)
    {
        auto const first = text.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos)
            return {};
        auto const last = text.find_last_not_of(" \t\r\n");
        return text.substr(first, last - first + 1);
    }

    // Splits into lines, dropping a trailing "\r" from each and a final empty line.
    std::vector<std::string_view> split_lines(std::string_view text)
    {
        // These views point into the caller's text, which must outlive them. "a\r\nb\n" gives "a"
        // and "b", while a blank line in the middle is kept as an empty entry and so counts
        // towards the line totals the parsers test.
        std::vector<std::string_view> lines;
        while (!text.empty()) {
            auto const end = text.find('\n');
            auto line = text.substr(0, end);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            lines.push_back(line);
            if (end == std::string_view::npos)
                break;
            text.remove_prefix(end + 1);
        }
        return lines;
    }

    // sodium_init returns 0 the first time, 1 when the library is already set up and -1 on
    // failure, so only a negative value is an error.
    bool ensure_sodium()
    {
        // Safe to call from several threads and more than once.
        return sodium_init() >= 0;
    }

    constexpr std::string_view untrusted_prefix = "untrusted comment:";
    // The space at the end is part of the prefix. Without it the stored comment would begin with a
    // space, and the message rebuilt for the global signature would differ from the signed one.
    constexpr std::string_view trusted_prefix = "trusted comment: ";

}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text)
{
    if (!ensure_sodium())
        return {};
    text = trim(text);
    // Four characters carry at most three bytes, and the extra three leave room for a last
    // incomplete group. For 56 characters this reserves 45 bytes, and the resize below cuts them
    // to the decoded length.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    // With no ignore list and no end pointer, sodium fails on any character it cannot consume, so
    // a valid start followed by other text is rejected. Empty input succeeds with zero bytes;
    // callers must test the length themselves.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return {};
    bytes.resize(length);
    return bytes;
}

std::string format_key_id(MinisignKeyId const& key_id)
{
    // minisign prints the id as a little-endian number.
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    // Walks from the last byte to the first, two digits each: bytes 01 02 03 04 05 06 07 08 print
    // as "0807060504030201".
    for (auto it = key_id.rbegin(); it != key_id.rend(); ++it) {
        text += hex[*it >> 4];
        text += hex[*it & 0xf];
    }
    return text;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text)
{
    if (text.size() > max_minisign_text_size)
        return Error::invalid_input("the update key is not a minisign public key");
    auto const lines = split_lines(text);
    if (lines.size() != 2 || !lines[0].starts_with(untrusted_prefix))
        return Error::invalid_input("the update key is not a minisign public key");
    // The 42 bytes are a 2-byte algorithm mark, the 8-byte key id and the 32-byte key. The exact
    // size test is what makes the fixed-offset copies below stay in bounds.
    auto const decoded = decode_base64(lines[1]);
    if (!decoded || decoded->size() != 42 || (*decoded)[0] != 'E' || (*decoded)[1] != 'd')
        return Error::invalid_input("the update key is not a minisign Ed25519 public key");
    MinisignPublicKey key;
    std::copy_n(decoded->begin() + 2, 8, key.key_id.begin());
    std::copy_n(decoded->begin() + 10, 32, key.key.begin());
    return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text)
{
    if (text.size() > max_minisign_text_size)
        return Error::invalid_input("the update signature is not a minisign signature");
    auto const lines = split_lines(text);
    if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix))
        return Error::invalid_input("the update signature is not a minisign signature");

    // Here the layout is 2 bytes of mark, 8 of key id and 64 of signature, 74 in all. The second
    // mark byte is tested separately because it selects how the download is hashed.
    auto const signature_line = decode_base64(lines[1]);
    if (!signature_line || signature_line->size() != 74 || (*signature_line)[0] != 'E')
        return Error::invalid_input("the update signature line is not a minisign signature");
    MinisignSignature signature;
    if ((*signature_line)[1] == 'd')
        signature.algorithm = MinisignAlgorithm::Pure;
    else if ((*signature_line)[1] == 'D')
        signature.algorithm = MinisignAlgorithm::Prehashed;
    else
        return Error::invalid_input("the update signature uses an unknown signature algorithm");
    std::copy_n(signature_line->begin() + 2, 8, signature.key_id.begin());
    std::copy_n(signature_line->begin() + 10, 64, signature.signature.begin());

    // Copied into an owned string, since the views end with the caller's text. It is kept exactly
    // as written, not trimmed, because the global signature covers these bytes.
    signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    auto const global = decode_base64(lines[3]);
    if (!global || global->size() != 64)
        return Error::invalid_input("the update signature's global signature is not valid");
    std::copy(global->begin(), global->end(), signature.global_signature.begin());
    return signature;
}

Result<void> verify_minisign(std::span<std::uint8_t const> bytes, MinisignPublicKey const& key, MinisignSignature const& signature)
{
    if (!ensure_sodium())
        return Error::internal("the signature library could not start");
    // Compared before any signature work, so a download signed with another key is reported with
    // both ids instead of as a mismatch of its bytes.
    if (signature.key_id != key.key_id)
        return Error::refused("the update was signed with key " + format_key_id(signature.key_id) + ", not with the update key " + format_key_id(key.key_id));

    int verified;
    if (signature.algorithm == MinisignAlgorithm::Prehashed) {
        // The full 64-byte output is needed: BLAKE2b mixes the output length into its result, so a
        // shorter hash would not be a prefix of this one and the signature would not match.
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash {};
        crypto_generichash(hash.data(), hash.size(), bytes.data(), bytes.size(), nullptr, 0);
        verified = crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data());
    } else {
        verified = crypto_sign_verify_detached(signature.signature.data(), bytes.data(), bytes.size(), key.key.data());
    }
    if (verified != 0)
        return Error::refused("the update's signature does not match its bytes");

    // The global signature's message is the 64 raw signature bytes followed directly by the
    // comment, so a 20-byte comment makes 84 bytes. Order and content must stay exactly so.
    std::vector<std::uint8_t> global_message(signature.signature.begin(), signature.signature.end());
    global_message.insert(global_message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(), global_message.size(), key.key.data()) != 0)
        return Error::refused("the update's trusted comment does not match its global signature");
    return {};
}

Result<void> verify_minisign_download(std::span<std::uint8_t const> bytes, std::string_view public_key_base64, std::string_view signature_base64)
{
    auto const key_text = decode_base64(public_key_base64);
    if (!key_text)
        return Error::invalid_input("the update key is not valid Base64");
    auto const key = TRY(parse_minisign_public_key(std::string_view(reinterpret_cast<char const*>(key_text->data()), key_text->size())));

    // Blank text would decode to zero bytes without an error and fail later as a malformed
    // signature; testing here gives the clearer message.
    if (trim(signature_base64).empty())
        return Error::invalid_input("the update has no signature");
    auto const signature_text = decode_base64(signature_base64);
    if (!signature_text)
        return Error::invalid_input("the update signature is not valid Base64");
    auto const signature = TRY(parse_minisign_signature(std::string_view(reinterpret_cast<char const*>(signature_text->data()), signature_text->size())));
    return verify_minisign(bytes, key, signature);
}

}
