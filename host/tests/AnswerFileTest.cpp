/*
 * Checks how a student's answers become a sealed file, from the key and name checks up to the
 * whole request over the bridge. The lower tests call the sealing, naming and writing functions
 * directly; the last two send JSON requests to an application on a fake platform and read the
 * replies from a log. Sealed output is opened again with the test key pair from the fixtures, so
 * the tests compare contents rather than trusting a success result. Files go into a scratch folder
 * that lives as long as its test.
 */
#include "AnswerFile.h"
#include "Application.h"
#include "FakePlatform.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <sodium.h>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace Cbt;
using Cbt::Testing::AnswerLog;
using Cbt::Testing::FakePlatform;
namespace fs = std::filesystem;

namespace {

// The window label and page address that the bridge accepts; the refusal case below keeps the
// label and changes only the address.
BridgeSender const app_page { "main", "cbt://localhost/" };

std::string invoke(std::string_view operation, Json const& arguments)
{
    return Json { { "cmd", operation }, { "args", arguments } }.dump();
}

std::string read_fixture(char const* name)
{
    std::ifstream in(fs::path(CBT_ANSWER_FIXTURES) / name);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An editor's final line break must go: the Base64 decoder below is given no characters to
    // ignore and no end pointer, so it fails on anything left over.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::vector<std::uint8_t> read_bytes(fs::path const& path)
{
    // Binary mode keeps Windows from translating line endings, which would change sealed bytes.
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Opens a sealed file with the test school's secret key, as the school's server does.
std::optional<std::string> open_sealed(std::vector<std::uint8_t> const& sealed)
{
    auto public_key = parse_school_public_key(read_fixture("school-test.pub"));
    std::vector<std::uint8_t> secret(crypto_box_SECRETKEYBYTES);
    auto secret_text = read_fixture("school-test.key");
    std::size_t length = 0;
    // Opening a sealed box needs the public key as well as the secret one, because the nonce is
    // derived from the ephemeral and the recipient's public keys.
    if (public_key.is_error() || sodium_base642bin(secret.data(), secret.size(), secret_text.data(), secret_text.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return {};
    // Without this check a short input would make the unsigned subtraction below wrap round to a
    // huge length.
    if (sealed.size() < crypto_box_SEALBYTES)
        return {};
    std::string opened(sealed.size() - crypto_box_SEALBYTES, '\0');
    if (crypto_box_seal_open(reinterpret_cast<unsigned char*>(opened.data()), sealed.data(), sealed.size(), public_key.value().data(), secret.data()) != 0)
        return {};
    return opened;
}

struct ScratchFolder {
    fs::path path;
    ScratchFolder()
    {
        std::random_device random;
        // create_directory returns false when the folder already exists, so a name in use leads to
        // another random number rather than to a shared folder.
        do
            path = fs::temp_directory_path() / ("cbt-answer-file-" + std::to_string(random()));
        while (!fs::create_directory(path));
    }
    ~ScratchFolder()
    {
        // The overload taking an error code is used because an exception leaving a destructor
        // would end the test program.
        std::error_code error;
        fs::remove_all(path, error);
    }
};

// Plays the main loop while work finishes elsewhere: posted tasks are run, and a round that ran
// none sleeps 5 ms. With 2000 rounds the idle wait is bounded at about 10 s, so a lost answer
// fails the test instead of hanging it. The last drain runs what was posted meanwhile, and the
// condition is then asked afresh.
template<typename Condition>
bool drain_until(FakePlatform& platform, Condition done)
{
    for (int i = 0; i < 2000 && !done(); ++i) {
        if (platform.drain() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    platform.drain();
    return done();
}

}

TEST(AnswerFile, SealsSoThatOnlyTheSchoolsSecretKeyOpensItAndAnyChangedByteIsRefused)
{
    auto key = parse_school_public_key(read_fixture("school-test.pub"));
    ASSERT_FALSE(key.is_error()) << key.error().message;
    std::string const answers = R"({"sessionId":"s1","responses":[{"id":"q1","answer":"A"}]})";
    auto sealed = seal_answers(answers, key.value());
    ASSERT_FALSE(sealed.is_error()) << sealed.error().message;
    // A sealed box adds a fixed 48 bytes: the 32-byte ephemeral public key, then a 16-byte
    // authentication tag.
    EXPECT_EQ(sealed.value().size(), answers.size() + crypto_box_SEALBYTES);
    EXPECT_EQ(std::string(sealed.value().begin(), sealed.value().end()).find("q1"), std::string::npos);
    EXPECT_EQ(open_sealed(sealed.value()), answers);
    // One altered bit in each part of the box: offsets 0 and 31 are the ends of the ephemeral key,
    // 40 lies in the tag (32 to 47), and the last byte belongs to the encrypted text.
    for (std::size_t at : { std::size_t(0), std::size_t(31), std::size_t(40), sealed.value().size() - 1 }) {
        SCOPED_TRACE(at);
        auto altered = sealed.value();
        altered[at] ^= 0x01;
        EXPECT_FALSE(open_sealed(altered).has_value());
    }
    // Two seals of the same answers differ (a fresh ephemeral key each time).
    EXPECT_NE(seal_answers(answers, key.value()).value(), sealed.value());
}

// Four Base64 characters carry three bytes, so 44 characters hold 33 bytes without padding, 32
// with one equals sign and 31 with two. The length in characters therefore cannot tell a good key
// from a bad one; the decoded size has to be checked.
TEST(AnswerFile, SchoolKeyMustBe32BytesOfBase64)
{
    struct Row {
        char const* name;
        std::string text;
        bool valid;
    } const rows[] = {
        { "the test key", read_fixture("school-test.pub"), true },
        { "empty", "", false },
        { "31 bytes", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==", false },
        { "33 bytes", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", false },
        { "not Base64", "!!!!", false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(!parse_school_public_key(row.text).is_error(), row.valid);
    }
}

// A name needs something before the extension, may not start with a dot, and may hold no separator
// or space. The trailing space row shows that names are refused rather than trimmed.
TEST(AnswerFile, NamesArePlainNamesOfAnswerFiles)
{
    struct Row {
        char const* name;
        bool valid;
    } const rows[] = {
        { "answers-CRA-2026-001-type-paper-1.cbtanswers", true },
        { "a.cbtanswers", true },
        { ".cbtanswers", false },
        { ".hidden.cbtanswers", false },
        { "../escape.cbtanswers", false },
        { "folder/inside.cbtanswers", false },
        { "answers.txt", false },
        { "answers.cbtanswers ", false },
        { "sp ace.cbtanswers", false },
        { "", false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(!check_answer_file_name(row.name).is_error(), row.valid);
    }
    // The extension is 11 characters long, so these names total 121 and 120: the limit of 120
    // includes the extension.
    EXPECT_TRUE(check_answer_file_name(std::string(121 - 11, 'a') + ".cbtanswers").is_error());
    EXPECT_FALSE(check_answer_file_name(std::string(120 - 11, 'a') + ".cbtanswers").is_error());
}

// When the name is taken, a number goes before the extension, starting at 2 and rising until a
// free name is found. The caller must use the returned path, since it can differ from the name it
// asked for.
TEST(AnswerFile, WritingNeverReplacesAFileAlreadyThere)
{
    ScratchFolder folder;
    std::ofstream(folder.path / "answers.cbtanswers") << "an earlier student's file";
    auto first = write_answer_file(folder.path, "answers.cbtanswers", { 1, 2, 3 });
    ASSERT_FALSE(first.is_error()) << first.error().message;
    EXPECT_EQ(first.value(), folder.path / "answers-2.cbtanswers");
    auto second = write_answer_file(folder.path, "answers.cbtanswers", { 4 });
    ASSERT_FALSE(second.is_error());
    EXPECT_EQ(second.value(), folder.path / "answers-3.cbtanswers");
    EXPECT_EQ(read_bytes(folder.path / "answers.cbtanswers").size(), std::string("an earlier student's file").size());
    EXPECT_EQ(read_bytes(first.value()), (std::vector<std::uint8_t> { 1, 2, 3 }));

    // A missing folder is an error and is not created, the name is checked again at writing, and a
    // plain file cannot stand in for the folder.
    EXPECT_TRUE(write_answer_file(folder.path / "missing", "answers.cbtanswers", { 1 }).is_error());
    EXPECT_TRUE(write_answer_file(folder.path, "../answers.cbtanswers", { 1 }).is_error());
    EXPECT_TRUE(write_answer_file(folder.path / "answers.cbtanswers", "answers.cbtanswers", { 1 }).is_error());
#ifndef _WIN32
    // Root may write whatever the permission bits say, so the read-only case would prove nothing
    // there.
    if (geteuid() != 0) {
        fs::create_directory(folder.path / "read-only");
        fs::permissions(folder.path / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_TRUE(write_answer_file(folder.path / "read-only", "answers.cbtanswers", { 1 }).is_error());
    }
#endif

    // A folder named in the student's language (a removable drive's "Sınav cevapları").
    fs::path const named = folder.path / fs::path(u8"Sınav cevapları");
    // The u8 literal makes the path from UTF-8 on every system, so the non-ASCII letters do not
    // depend on the local code page.
    fs::create_directory(named);
    auto in_named = write_answer_file(named, "answers.cbtanswers", { 7, 8 });
    ASSERT_FALSE(in_named.is_error()) << in_named.error().message;
    EXPECT_EQ(in_named.value(), named / "answers.cbtanswers");
    EXPECT_EQ(read_bytes(in_named.value()), (std::vector<std::uint8_t> { 7, 8 }));
}

// Each row varies one part of the request, the key or the dialog's result, and gets its own
// platform and application so that no state carries over.
TEST(AnswerFile, SaveToFileOverTheBridge)
{
    ScratchFolder folder;
    std::string const contents = R"({"sessionId":"s1","responses":[]})";
    struct Row {
        char const* name;
        std::string key;
        Json arguments;
        Result<std::optional<fs::path>> chosen;
        char const* outcome; // "saved", "cancelled" or the start of the error
    };
    std::vector<Row> const rows = {
        { "saved", read_fixture("school-test.pub"), { { "contents", contents }, { "fileName", "a.cbtanswers" } }, std::optional(folder.path), "saved" },
        { "cancelled", read_fixture("school-test.pub"), { { "contents", contents }, { "fileName", "a.cbtanswers" } }, std::optional<fs::path>(), "cancelled" },
        { "no folder dialog", read_fixture("school-test.pub"), { { "contents", contents }, { "fileName", "a.cbtanswers" } }, Error::unavailable("no dialog"), "no dialog" },
        { "no school key", "", { { "contents", contents }, { "fileName", "a.cbtanswers" } }, std::optional(folder.path), "this build holds no school key" },
        { "a name with a folder", read_fixture("school-test.pub"), { { "contents", contents }, { "fileName", "../a.cbtanswers" } }, std::optional(folder.path), "the file name" },
        { "contents not a text", read_fixture("school-test.pub"), { { "contents", 5 }, { "fileName", "a.cbtanswers" } }, std::optional(folder.path), "argument contents" },
        { "no file name", read_fixture("school-test.pub"), { { "contents", contents } }, std::optional(folder.path), "argument fileName" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform platform;
        // This is what the fake dialog will report: a folder, an empty optional for a cancelled
        // choice, or an error.
        platform.chosen_folder = row.chosen;
        Application application(platform, packed_assets());
        application.set_school_public_key(row.key);
        AnswerLog log;
        application.handle_bridge_message(app_page, invoke("plugin:answers|save_to_file", row.arguments), log.responder());
        ASSERT_TRUE(drain_until(platform, [&] { return !log.answers.empty(); }));
        auto const& answer = log.answers.front();
        // Converted to a string so that the comparisons below compare text and not pointers.
        std::string const outcome = row.outcome;
        if (outcome == "saved") {
            ASSERT_FALSE(answer.is_error()) << answer.error().message;
            auto const json = Json::parse(answer.value());
            EXPECT_EQ(json["saved"], true);
            fs::path const path = json["path"].get<std::string>();
            EXPECT_EQ(path.parent_path(), folder.path);
            // Reads the file back from the path in the reply, which proves that the reported path
            // is real and that the contents survived sealing byte for byte.
            EXPECT_EQ(open_sealed(read_bytes(path)), contents);
            EXPECT_EQ(platform.folder_titles, std::vector<std::string> { "Choose where to save your answers" });
        } else if (outcome == "cancelled") {
            ASSERT_FALSE(answer.is_error()) << answer.error().message;
            // Cancelling is a normal answer with no path in it, not an error the page would have
            // to report.
            EXPECT_EQ(Json::parse(answer.value()), (Json { { "saved", false } }));
        } else {
            ASSERT_TRUE(answer.is_error());
            // rfind with position 0 can match only at the start, so a result of 0 means that the
            // message begins with the expected text.
            EXPECT_EQ(answer.error().message.rfind(outcome, 0), 0u) << answer.error().message;
        }
    }
    // Refused before any operation runs: another page, whatever it asks.
    FakePlatform platform;
    platform.chosen_folder = std::optional(folder.path);
    Application application(platform, packed_assets());
    application.set_school_public_key(read_fixture("school-test.pub"));
    AnswerLog log;
    // The file name differs from the one in the rows, so a file saved earlier in the same folder
    // cannot be mistaken for this request's.
    application.handle_bridge_message({ "main", "https://example.org/" }, invoke("plugin:answers|save_to_file", { { "contents", contents }, { "fileName", "b.cbtanswers" } }), log.responder());
    platform.drain();
    EXPECT_TRUE(platform.folder_titles.empty());
    EXPECT_FALSE(fs::exists(folder.path / "b.cbtanswers"));
}

// A key that does not parse counts as no key, so the page is told that saving is unavailable and
// can leave the offer out. The answer arrives within the call, so nothing needs draining.
TEST(AnswerFile, TheOfferFollowsTheBuildsKey)
{
    for (auto const& [key, available] : { std::pair { read_fixture("school-test.pub"), true }, std::pair { std::string(), false }, std::pair { std::string("short"), false } }) {
        SCOPED_TRACE(key);
        FakePlatform platform;
        Application application(platform, packed_assets());
        application.set_school_public_key(key);
        AnswerLog log;
        application.handle_bridge_message(app_page, invoke("plugin:answers|can_save", Json::object()), log.responder());
        ASSERT_EQ(log.answers.size(), 1u);
        ASSERT_FALSE(log.answers[0].is_error());
        EXPECT_EQ(Json::parse(log.answers[0].value()), (Json { { "available", available } }));
    }
}
