/*
 * Sends messages through the bridge and checks what reaches the operation and what comes back. A
 * message passes the grant check, then parsing and the lookup of a registered operation, and its
 * outcome arrives through a Responder that AnswerLog records. Channel messages and worker answers
 * take a longer way: they are posted to FakePlatform and show up only after the test drains its
 * queue. The fixture registers a single operation, so that a granted but unregistered one can be
 * tested as well.
 */
#include "Bridge.h"
#include "FakePlatform.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace Cbt;
using Cbt::Testing::AnswerLog;
using Cbt::Testing::FakePlatform;

namespace {

// The one sender in these tests that the grant accepts: the right window label together with a
// page of the app's own origin.
BridgeSender const app_page { "main", "cbt://localhost/dashboard" };

// The order of the members matters: the bridge is built from the platform and the workers, so both
// must be declared before it, and it is destroyed before either of them.
struct BridgeFixture : ::testing::Test {
    FakePlatform platform;
    WorkerPool workers { 2 };
    Bridge bridge { OperationGrant::main_window_grant(), platform, workers };
    AnswerLog log;
    std::vector<Json> calls;

    BridgeFixture()
    {
        // The handler answers before it returns, so tests of this operation can read the log
        // straight after handle_message, without draining the platform.
        bridge.register_operation("plugin:process|restart", [this](Invocation invocation) {
            calls.push_back(invocation.arguments);
            invocation.responder.answer(std::string("42"));
        });
    }
};

}

TEST(BridgeMessage, Parsing)
{
    // The text is an owned string because the two oversized rows are put together at run time: one
    // nests 200 arrays, the other carries a 2 MiB value. Rows that are not valid leave the
    // arguments empty, and those are not compared.
    struct Row {
        char const* name;
        std::string text;
        bool valid;
        Json arguments;
    } const rows[] = {
        { "with arguments", R"({"cmd":"plugin:updater|check","args":{"timeout":5}})", true, Json { { "timeout", 5 } } },
        { "without arguments", R"({"cmd":"plugin:process|restart"})", true, Json::object() },
        { "null arguments", R"({"cmd":"plugin:process|restart","args":null})", true, Json::object() },
        { "arguments not an object", R"({"cmd":"x","args":[1]})", false, {} },
        { "no operation", R"({"args":{}})", false, {} },
        { "operation not a text", R"({"cmd":7})", false, {} },
        { "empty operation", R"({"cmd":""})", false, {} },
        { "not an object", R"(["plugin:process|restart"])", false, {} },
        { "not JSON", "{cmd: restart}", false, {} },
        { "empty", "", false, {} },
        { "trailing garbage", R"({"cmd":"x"} {})", false, {} },
        { "nested too deeply", R"({"cmd":"x","args":{"a":)" + std::string(200, '[') + std::string(200, ']') + "}}", false, {} },
        { "too large", R"({"cmd":"x","args":{"a":")" + std::string(2 * 1024 * 1024, 'a') + "\"}}", false, {} },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto parsed = parse_bridge_message(row.text);
        // Fatal on a mismatch, because the lines below take either the value or the error,
        // depending on the row.
        ASSERT_EQ(!parsed.is_error(), row.valid);
        if (row.valid)
            EXPECT_EQ(parsed.value().arguments, row.arguments);
        else
            EXPECT_EQ(parsed.error().code, ErrorCode::InvalidInput);
    }
}

TEST_F(BridgeFixture, GrantedOperationGetsItsArgumentsAndAnswers)
{
    bridge.handle_message(app_page, R"({"cmd":"plugin:process|restart","args":{"a":[1,2]}})", log.responder());
    ASSERT_EQ(calls.size(), 1u);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(calls[0], (Json { { "a", { 1, 2 } } }));
    ASSERT_EQ(log.answers.size(), 1u);
    EXPECT_EQ(log.answers[0].value(), "42");
}

TEST_F(BridgeFixture, RefusedCallsDoNothingAndGetAnError)
{
    // The expected codes fix the order of the checks. Garbage from a foreign origin is Refused,
    // not InvalidInput, so the sender is judged before the text is parsed. The exit operation is
    // Refused although it is not registered either, so the grant comes before the lookup; only a
    // granted operation can be Unavailable.
    struct Row {
        char const* name;
        BridgeSender sender;
        std::string text;
        ErrorCode expected;
    } const rows[] = {
        { "foreign origin", { "main", "https://example.org/" }, R"({"cmd":"plugin:process|restart"})", ErrorCode::Refused },
        { "other window", { "popup", "cbt://localhost/" }, R"({"cmd":"plugin:process|restart"})", ErrorCode::Refused },
        { "foreign origin sending garbage", { "main", "https://example.org/" }, "{{{", ErrorCode::Refused },
        { "operation outside the grant", app_page, R"({"cmd":"plugin:window|close"})", ErrorCode::Refused },
        { "process exit", app_page, R"({"cmd":"plugin:process|exit","args":{"code":0}})", ErrorCode::Refused },
        { "granted but not in this build", app_page, R"({"cmd":"plugin:updater|check"})", ErrorCode::Unavailable },
        { "malformed message", app_page, R"({"cmd":1})", ErrorCode::InvalidInput },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh log for each row, so that exactly one answer can be demanded from each call.
        AnswerLog answers;
        bridge.handle_message(row.sender, row.text, answers.responder());
        ASSERT_EQ(answers.answers.size(), 1u);
        ASSERT_TRUE(answers.answers[0].is_error());
        EXPECT_EQ(answers.answers[0].error().code, row.expected);
    }
    // No row may have reached the handler, even where the message named the registered operation.
    EXPECT_TRUE(calls.empty());
}

TEST(Responder, AnswersExactlyOnce)
{
    AnswerLog log;
    {
        auto responder = log.responder();
        // Copies share one answer between them: the first to answer wins, and the later "2" from
        // the original is dropped.
        auto copy = responder;
        copy.answer(std::string("1"));
        responder.answer(std::string("2"));
    }
    ASSERT_EQ(log.answers.size(), 1u);
    EXPECT_EQ(log.answers[0].value(), "1");

    AnswerLog dropped;
    {
        // Letting the responder go without an answer produces an error, so a caller is not left
        // waiting by a forgotten reply.
        auto responder = dropped.responder();
    }
    ASSERT_EQ(dropped.answers.size(), 1u);
    EXPECT_TRUE(dropped.answers[0].is_error());

    AnswerLog silent;
    {
        auto responder = silent.responder();
        // Turns off the error that the destructor would otherwise send, for calls that are meant
        // to stay unanswered.
        responder.never_answer();
    }
    EXPECT_TRUE(silent.answers.empty());
}

TEST_F(BridgeFixture, ChannelArguments)
{
    // A channel is passed as an object holding a non-negative whole number under "__cbtChannel". A
    // bare number or a numeric text is rejected, not converted.
    struct Row {
        char const* name;
        Json arguments;
        bool valid;
    } const rows[] = {
        { "channel", { { "onEvent", { { "__cbtChannel", 3 } } } }, true },
        { "missing", Json::object(), false },
        { "a number", { { "onEvent", 3 } }, false },
        { "negative id", { { "onEvent", { { "__cbtChannel", -1 } } } }, false },
        { "text id", { { "onEvent", { { "__cbtChannel", "3" } } } }, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto channel = bridge.channel_argument(row.arguments, "onEvent");
        EXPECT_EQ(!channel.is_error(), row.valid);
        if (row.valid) {
            EXPECT_EQ(channel.value().id(), 3u);
        }
    }
}

TEST_F(BridgeFixture, ChannelMessagesFromManyThreadsAreNumberedOnceEach)
{
    // release_value moves the channel out of the temporary result, so that the threads below can
    // share it by reference.
    auto channel = bridge.channel_argument({ { "onEvent", { { "__cbtChannel", 9 } } } }, "onEvent").release_value();
    constexpr int per_thread = 200;
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // thread runs. The channel can be captured by reference, as the threads are joined before
        // it goes out of scope.
        senders.emplace_back([&channel, t] {
            for (int i = 0; i < per_thread; ++i)
                channel.send({ { "thread", t }, { "index", i } });
        });
    }
    for (auto& sender : senders)
        sender.join();
    // Nothing reaches the page until the main loop runs.
    EXPECT_TRUE(platform.channel_messages.empty());
    platform.drain();

    ASSERT_EQ(platform.channel_messages.size(), 4u * per_thread);
    std::set<std::uint64_t> sequences;
    std::map<int, int> last_index_by_thread;
    // Sorted by sequence number, so the order check below does not depend on the order in which
    // the messages were delivered.
    std::map<std::uint64_t, Json> by_sequence;
    for (auto const& message : platform.channel_messages) {
        EXPECT_EQ(message.channel, 9u);
        EXPECT_TRUE(sequences.insert(message.sequence).second) << "sequence used twice";
        by_sequence[message.sequence] = Json::parse(message.json);
    }
    // 800 distinct numbers running from 0 to 799 leave no room for a gap, so this and the
    // uniqueness check together prove the numbering is complete.
    EXPECT_EQ(*sequences.begin(), 0u);
    EXPECT_EQ(*sequences.rbegin(), 4u * per_thread - 1);
    // In sequence order, each thread's messages come in the order that thread sent them.
    for (auto const& [sequence, message] : by_sequence) {
        int const thread = message["thread"];
        int const index = message["index"];
        // The first message of a thread just stores its index; for later ones nothing is inserted
        // and the iterator gives the previous index to compare with.
        auto [previous, inserted] = last_index_by_thread.try_emplace(thread, index);
        if (!inserted) {
            EXPECT_GT(index, previous->second);
            previous->second = index;
        }
    }
}

TEST_F(BridgeFixture, WorkerAnswersThroughTheMainLoop)
{
    auto const main_thread = std::this_thread::get_id();
    // Both flags are atomic because a worker writes them while this thread reads. done is set
    // last, so ran_elsewhere already holds its result once the wait ends.
    std::atomic<bool> ran_elsewhere { false };
    std::atomic<bool> done { false };
    bridge.run_on_worker(
        [&]() -> Result<Json> {
            ran_elsewhere = std::this_thread::get_id() != main_thread;
            done = true;
            return Json { { "ok", true } };
        },
        log.responder());
    bridge.run_on_worker([]() -> Result<Json> { return Error::unavailable("offline"); }, log.responder());

    while (!done)
        std::this_thread::yield();
    // Give the second job time to post too, then let the "main loop" deliver both answers.
    for (int i = 0; i < 200 && log.answers.size() < 2; ++i) {
        // Draining here runs the posted answers on this thread, which is why the log can be read
        // without a lock. The loop gives up after 200 rounds of 5 ms, about a second, instead of
        // hanging.
        platform.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ran_elsewhere);
    ASSERT_EQ(log.answers.size(), 2u);
    // Two workers may finish in either order, so the answers are told apart by kind and not by
    // position.
    int errors = 0;
    for (auto const& answer : log.answers) {
        if (answer.is_error()) {
            ++errors;
            EXPECT_EQ(answer.error().message, "offline");
        } else {
            EXPECT_EQ(Json::parse(answer.value()), (Json { { "ok", true } }));
        }
    }
    EXPECT_EQ(errors, 1);
}
