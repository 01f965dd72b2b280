/*
 * Checks minisign signatures against fixture files: a release key, another key, and signatures of
 * one installer in prehashed and legacy form. Whole downloads go through verify_minisign_download,
 * which takes the key file and signature file as Base64. The two parsers are then tested directly
 * on the decoded texts. Broken inputs are made by changing one part of a good fixture, so that the
 * expected check is the one that refuses them.
 */
#include "Minisign.h"
#include "UpdateFixtures.h"

#include <gtest/gtest.h>

using namespace Cbt;

namespace {

// Replaces the line at a zero-based index and keeps its line break: index 1 of "a\nb\nc" with "x"
// gives "a\nx\nc". The loop steps past one line break per index, so the text must have that many.
// On a last line without a break, replace stops at the end of the text.
std::string replace_line(std::string text, std::size_t index, std::string_view line)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i)
        start = text.find('\n', start) + 1;
    auto const end = text.find('\n', start);
    return text.replace(start, end - start, line);
}

}

TEST(Minisign, VerifiesWholeDownloadsSignedByTheTool)
{
    auto const installer = read_update_fixture("installer.exe");
    auto const key = base64_of(read_update_fixture("release.pub"));
    // The key is the whole public key file in Base64, comment line included; 152 characters stand
    // for 112 to 114 bytes. The check stops the test early if the fixture has changed.
    ASSERT_EQ(key.size(), 152u);
    auto tampered = installer;
    // Flips a single bit in the middle, so the length stays the same and only the content differs.
    tampered[tampered.size() / 2] ^= 0x01;
    auto const truncated = installer.substr(0, installer.size() - 1);
    auto const hashed = read_update_fixture("installer.exe.minisig");
    auto const legacy = read_update_fixture("installer.exe.legacy.minisig");
    // The ids are read from the key files, so the expected messages follow the fixtures if those
    // are replaced.
    auto const release_id = format_key_id(parse_minisign_public_key(read_update_fixture("release.pub")).value().key_id);
    auto const other_id = format_key_id(parse_minisign_public_key(read_update_fixture("other.pub")).value().key_id);
    auto const key_mismatch = [](std::string const& signed_with, std::string const& expected) {
        return "the update was signed with key " + signed_with + ", not with the update key " + expected;
    };

    // A key mismatch has its own message, so a wrong key is told apart from damaged bytes. In the
    // row with the altered trusted comment the installer and its signature still match; only the
    // global signature, which covers the comment, can notice the change.
    struct Row {
        char const* name;
        std::string bytes;
        std::string key;
        std::string signature; // Base64, as the release manifest gives it
        std::string error; // empty: verifies
    } const rows[] = {
        { "prehashed signature", installer, key, base64_of(hashed), "" },
        { "legacy signature over the bytes", installer, key, base64_of(legacy), "" },
        { "tampered byte", tampered, key, base64_of(hashed), "the update's signature does not match its bytes" },
        { "tampered byte, legacy", tampered, key, base64_of(legacy), "the update's signature does not match its bytes" },
        { "one byte short", truncated, key, base64_of(hashed), "the update's signature does not match its bytes" },
        { "signed with another key", installer, key, base64_of(read_update_fixture("installer.exe.other.minisig")), key_mismatch(other_id, release_id) },
        { "checked against another key", installer, base64_of(read_update_fixture("other.pub")), base64_of(hashed), key_mismatch(release_id, other_id) },
        { "trusted comment altered", installer, key, base64_of(replace_line(hashed, 2, "trusted comment: timestamp:1765584000\tfile:setup.exe\thashed")), "the update's trusted comment does not match its global signature" },
        { "missing signature", installer, key, "", "the update has no signature" },
        { "signature not Base64", installer, key, "not*base64", "the update signature is not valid Base64" },
        { "signature is not a minisign text", installer, key, base64_of("hello"), "the update signature is not a minisign signature" },
        { "key not Base64", installer, "#", base64_of(hashed), "the update key is not valid Base64" },
        { "key is the raw key line, not the file", installer, base64_of("RWS/WP7wFb4FnoQZ/fiCo5n7rW4z7FHc5YO2chQf/1VMkZ3fPf06bpWx"), base64_of(hashed), "the update key is not a minisign public key" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const bytes = bytes_of(row.bytes);
        auto const verified = verify_minisign_download(bytes, row.key, row.signature);
        if (row.error.empty()) {
            EXPECT_FALSE(verified.is_error()) << verified.error().message;
        } else {
            ASSERT_TRUE(verified.is_error());
            EXPECT_EQ(verified.error().message, row.error);
        }
    }
}

TEST(Minisign, ReadsKeyAndSignatureFiles)
{
    auto const key = parse_minisign_public_key(read_update_fixture("release.pub"));
    ASSERT_FALSE(key.is_error()) << key.error().message;
    // The tool names the key id in the public key's comment line.
    EXPECT_NE(read_update_fixture("release.pub").find("minisign public key " + format_key_id(key.value().key_id)), std::string::npos);

    auto const hashed = parse_minisign_signature(read_update_fixture("installer.exe.minisig"));
    ASSERT_FALSE(hashed.is_error()) << hashed.error().message;
    EXPECT_EQ(hashed.value().algorithm, MinisignAlgorithm::Prehashed);
    EXPECT_EQ(hashed.value().key_id, key.value().key_id);
    // The parsed comment comes without its "trusted comment: " prefix.
    EXPECT_EQ(hashed.value().trusted_comment, "timestamp:1765584000\tfile:installer.exe\thashed");

    auto const legacy = parse_minisign_signature(read_update_fixture("installer.exe.legacy.minisig"));
    ASSERT_FALSE(legacy.is_error()) << legacy.error().message;
    EXPECT_EQ(legacy.value().algorithm, MinisignAlgorithm::Pure);

    // Windows line ends are read the same.
    std::string crlf;
    for (char c : read_update_fixture("installer.exe.minisig"))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_FALSE(parse_minisign_signature(crlf).is_error());
}

TEST(Minisign, RefusesMalformedSignatureTexts)
{
    auto const good = read_update_fixture("installer.exe.minisig");
    // The signature line is 100 Base64 characters, which hold 74 bytes: 2 for the algorithm, 8 for
    // the key id and 64 for the signature.
    auto const signature_line = good.substr(good.find('\n') + 1, 100);
    auto const decoded = *decode_base64(signature_line);
    // Changes just the second algorithm byte and encodes again. The length and the Base64 stay
    // valid, so the algorithm itself has to be what is refused.
    auto with_algorithm = [&](char second) {
        auto bytes = decoded;
        bytes[1] = static_cast<std::uint8_t>(second);
        return base64_of(std::string(bytes.begin(), bytes.end()));
    };

    // For "three lines" the search starts before the final line break, so it finds the one that
    // ends line three and cuts off line four. 96 characters are valid Base64 but give 72 bytes
    // instead of 74. The 88 exclamation marks have the right length for 64 bytes but are outside
    // the alphabet. The oversize row adds nothing but line breaks to a good text.
    struct Row {
        char const* name;
        std::string text;
    } const rows[] = {
        { "three lines", good.substr(0, good.rfind('\n', good.size() - 2)) },
        { "no untrusted comment", replace_line(good, 0, "comment: signature") },
        { "no trusted comment", replace_line(good, 2, "timestamp:1765584000") },
        { "signature line too short", replace_line(good, 1, signature_line.substr(0, 96)) },
        { "unknown algorithm", replace_line(good, 1, with_algorithm('x')) },
        { "global signature too short", replace_line(good, 3, "Ix9uPTTiaO+PMajU") },
        { "global signature not Base64", replace_line(good, 3, std::string(88, '!')) },
        { "oversize", good + std::string(max_minisign_text_size, '\n') },
        { "empty", "" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(parse_minisign_signature(row.text).is_error());
    }
}
