// The archive's byte store: what is written anywhere reads back, across the block
// boundaries, overwritten in place as the zip writer does, and a write past the limit
// changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "files/memory_archive.h"

namespace {

std::string ReadBack(const MemoryArchive& archive, std::uint64_t at, std::size_t n) {
    std::string bytes(n, '\0');
    bytes.resize(archive.Read(at, &bytes[0], n));
    return bytes;
}

TEST(MemoryArchive, WritesReadBackAcrossBlocks) {
    constexpr std::size_t kBlock = MemoryArchive::kBlockBytes;
    std::string data(2 * kBlock + 300, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + (i >> 11));

    MemoryArchive archive;
    ASSERT_TRUE(archive.Append(data.data(), 10));
    ASSERT_TRUE(archive.Append(data.data() + 10, data.size() - 10));
    EXPECT_EQ(archive.Size(), data.size());
    EXPECT_TRUE(ReadBack(archive, 0, data.size()) == data);

    // An overwrite that straddles a boundary, as a header filled in afterwards would.
    const std::string patch = "0123456789";
    ASSERT_TRUE(archive.Write(kBlock - 4, patch.data(), patch.size()));
    data.replace(kBlock - 4, patch.size(), patch);
    EXPECT_EQ(archive.Size(), data.size());
    EXPECT_TRUE(ReadBack(archive, 0, data.size()) == data);
    EXPECT_EQ(ReadBack(archive, kBlock - 4, 10), patch);

    // Reads stop at the end; a write beyond it leaves zeros in the gap.
    EXPECT_EQ(ReadBack(archive, data.size() - 5, 100).size(), 5u);
    EXPECT_EQ(ReadBack(archive, data.size() + 1, 1), "");
    ASSERT_TRUE(archive.Write(data.size() + 3, "x", 1));
    EXPECT_EQ(ReadBack(archive, data.size(), 4), std::string("\0\0\0x", 4));

    std::string visited;
    archive.ForEachBlock([&visited](char* bytes, std::size_t n) {
        visited.append(bytes, n);
        return true;
    });
    EXPECT_EQ(visited.size(), archive.Size());

    archive.Clear();
    EXPECT_EQ(archive.Size(), 0u);
    EXPECT_EQ(ReadBack(archive, 0, 1), "");
}

TEST(MemoryArchive, WritePastTheLimitIsRefusedWhole) {
    MemoryArchive archive(100);
    EXPECT_TRUE(archive.CanHold(100));
    EXPECT_FALSE(archive.CanHold(101));
    ASSERT_TRUE(archive.Append(std::string(90, 'a').data(), 90));
    EXPECT_FALSE(archive.Overflowed());
    EXPECT_FALSE(archive.Append(std::string(11, 'b').data(), 11));
    EXPECT_TRUE(archive.Overflowed());
    EXPECT_EQ(archive.Size(), 90u);
    EXPECT_EQ(ReadBack(archive, 0, 100), std::string(90, 'a'));
    EXPECT_TRUE(archive.Append("cccccccccc", 10)) << "up to the limit still goes";
    EXPECT_EQ(archive.Size(), 100u);
}

}  // namespace
