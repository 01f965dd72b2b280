/*
 * Looks up keys in small hand-built hash tables and checks the bounds of the compressed ranges.
 * BuiltTable fills the slots by linear probing, and find must follow the same probe order to reach
 * a key that was pushed out of its home slot. The other tests pass in slots and ranges that no
 * correct layout would contain, where the result must be null or empty.
 */
#include "AssetTable.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Cbt;

namespace {

// Lays out slots exactly as the packing tool does, into a deliberately small table so that keys
// collide and probing is exercised.
struct BuiltTable {
    // Slots hold positions in this vector plus one, so its order must not change once the slots
    // are filled.
    std::vector<AssetEntry> entries;
    std::vector<std::uint32_t> slots;

    // The capacity must be a power of two, because the hash is reduced with capacity - 1 as a
    // mask. It must also be at least the number of keys, or the probe for a free slot would never
    // end.
    BuiltTable(std::vector<std::string_view> keys, std::size_t capacity)
        : slots(capacity, 0)
    {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // The index doubles as the unpacked size, so a test can tell which entry a lookup
            // returned.
            entries.push_back({ keys[i], 0, 0, i });
            std::size_t slot = asset_key_hash(keys[i]) & (capacity - 1);
            while (slots[slot] != 0)
                slot = (slot + 1) & (capacity - 1);
            slots[slot] = static_cast<std::uint32_t>(i + 1);
        }
    }
    AssetTable table() const { return AssetTable({}, entries, slots); }
};

}

TEST(AssetTable, FindsEveryKeyExactlyThroughCollisions)
{
    std::vector<std::string_view> const keys { "/index.html", "/manifest.json", "/robots.txt", "/logo.png", "/a", "/b", "/c" };
    // Seven keys in eight slots leave one free slot, so probes for a missing key can run long but
    // still meet an end.
    BuiltTable const built(keys, 8);
    auto const table = built.table();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(std::string(keys[i]));
        auto const* entry = table.find(keys[i]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->size, i);
    }
    for (std::string_view missing : { "/", "index.html", "/INDEX.HTML", "/index.html/", "/d", "" })
        EXPECT_EQ(table.find(missing), nullptr) << missing;
}

TEST(AssetTable, MalformedSlotsEndTheSearch)
{
    AssetEntry const entries[] = { { "/a", 0, 0, 0 } };
    // Full of slots pointing at the wrong key, or past the entries: every probe must still stop.
    std::uint32_t const full[] = { 1, 1, 1, 1 };
    // 7 would mean entries[6], but there is just one entry.
    std::uint32_t const out_of_range[] = { 7, 7, 7, 7 };
    EXPECT_EQ(AssetTable({}, entries, full).find("/b"), nullptr);
    EXPECT_EQ(AssetTable({}, entries, out_of_range).find("/a"), nullptr);
    EXPECT_EQ(AssetTable({}, {}, {}).find("/a"), nullptr);
}

TEST(AssetTable, CompressedBytesStayInsideTheBlob)
{
    std::uint8_t const blob[] = { 1, 2, 3, 4 };
    // 1 + 3 = 4 ends exactly at the blob's end and is still inside; the next entry ends at 2 + 3 =
    // 5, one byte too far.
    AssetEntry const inside { "/in", 1, 3, 0 };
    AssetEntry const past_end { "/past", 2, 3, 0 };
    // SIZE_MAX + 2 wraps round to 1, which is less than 4, so a check that simply added offset and
    // size would accept this range.
    AssetEntry const huge_offset { "/huge", SIZE_MAX, 2, 0 };
    AssetTable const table(blob, {}, {});
    EXPECT_EQ(table.compressed_bytes(inside).size(), 3u);
    EXPECT_TRUE(table.compressed_bytes(past_end).empty());
    EXPECT_TRUE(table.compressed_bytes(huge_offset).empty());
}
