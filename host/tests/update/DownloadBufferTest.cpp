/*
 * Feeds byte pieces to a DownloadBuffer and checks both what it reports and what it keeps. A
 * download goes through check_announced_size, then append for each piece, then finish, and the
 * events gathered on the way are compared as one list. The size limit is tested against the
 * announced length and against the bytes that really arrive.
 */
#include "DownloadBuffer.h"

#include <gtest/gtest.h>

using namespace Cbt;

namespace {

std::vector<std::uint8_t> piece(std::size_t size, std::uint8_t value)
{
    return std::vector<std::uint8_t>(size, value);
}

}

TEST(DownloadBuffer, EventsInOrderAndTheBytesKept)
{
    struct Row {
        char const* name;
        std::optional<std::uint64_t> content_length;
        // Held as JSON because the event carries either the number or null when no length was
        // announced.
        nlohmann::json started_length;
    } const rows[] = {
        { "announced size", 5, 5 },
        { "no Content-Length", std::nullopt, nullptr },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        DownloadBuffer buffer(row.content_length);
        EXPECT_FALSE(buffer.check_announced_size().is_error());
        std::vector<nlohmann::json> events;
        for (auto const& bytes : { piece(3, 'a'), piece(2, 'b') }) {
            auto const caused = buffer.append(bytes);
            ASSERT_FALSE(caused.is_error());
            // One append can cause several events: the first gives Started and Progress, the
            // second just Progress with its own 2 bytes, not the running total of 5.
            events.insert(events.end(), caused.value().begin(), caused.value().end());
        }
        events.push_back(buffer.finish());
        EXPECT_EQ(events, (std::vector<nlohmann::json> {
                              { { "event", "Started" }, { "data", { { "contentLength", row.started_length } } } },
                              { { "event", "Progress" }, { "data", { { "chunkLength", 3 } } } },
                              { { "event", "Progress" }, { "data", { { "chunkLength", 2 } } } },
                              { { "event", "Finished" } },
                          }));
        EXPECT_EQ(buffer.bytes(), (std::vector<std::uint8_t> { 'a', 'a', 'a', 'b', 'b' }));
    }
}

TEST(DownloadBuffer, OversizeDownloadsAreRefused)
{
    DownloadBuffer announced(11, 10);
    ASSERT_TRUE(announced.check_announced_size().is_error());
    EXPECT_EQ(announced.check_announced_size().error().message, "the update download is larger than 10 bytes");

    // A server that announces nothing, or too little, is stopped by the bytes themselves.
    DownloadBuffer unannounced(std::nullopt, 10);
    EXPECT_FALSE(unannounced.append(piece(6, 'a')).is_error());
    // 6 + 4 reaches the limit of 10 exactly and is still accepted; the next single byte makes 11
    // and is refused.
    EXPECT_FALSE(unannounced.append(piece(4, 'b')).is_error());
    auto const over = unannounced.append(piece(1, 'c'));
    ASSERT_TRUE(over.is_error());
    EXPECT_EQ(over.error().code, ErrorCode::Refused);
    // A refusal also drops the 10 bytes accepted before it.
    EXPECT_TRUE(unannounced.bytes().empty());
}
