// The byte cursor and the little-endian helpers every format reader shares.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/byte_cursor.h"
#include "platform/little_endian.h"

namespace {

TEST(LittleEndian, StoresAndLoadsLowByteFirst) {
    std::uint8_t bytes[6] = {};
    // The 32-bit value sits at offset 2, so the pair of helpers is also tried at an offset that is
    // no multiple of four.
    platform::StoreLe16(bytes, 0xA1B2);
    platform::StoreLe32(bytes + 2, 0xC1D2E3F4u);
    const std::uint8_t expected[6] = {0xB2, 0xA1, 0xF4, 0xE3, 0xD2, 0xC1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
    EXPECT_EQ(platform::LoadLe16(bytes), 0xA1B2);
    EXPECT_EQ(platform::LoadLe32(bytes + 2), 0xC1D2E3F4u);
}

TEST(ByteCursor, ReadsFieldsInOrder) {
    const std::uint8_t bytes[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF};
    platform::ByteCursor c(bytes, sizeof bytes);
    EXPECT_EQ(c.U8(), 0x01);
    EXPECT_EQ(c.U16(), 0x1234);
    EXPECT_EQ(c.U32(), 0x12345678u);
    // One, two and four bytes were read, so seven of the eight are used and only 0xFF is left.
    EXPECT_EQ(c.Position(), 7u);
    EXPECT_EQ(c.Remaining(), 1u);
    EXPECT_TRUE(c.ok());
    // Seek counts from the start. Offset 1 gives 0x34, 0x12 again and leaves the position at 3, so
    // Skip(5) lands exactly on 8, which is still no failure.
    c.Seek(1);
    EXPECT_EQ(c.U16(), 0x1234);
    c.Skip(5);
    EXPECT_EQ(c.Remaining(), 0u);
    EXPECT_TRUE(c.ok());
}

TEST(ByteCursor, AnyReadOrMovePastTheEndFailsForGood) {
    const std::uint8_t bytes[] = {1, 2, 3};
    {
        platform::ByteCursor c(bytes, sizeof bytes);
        EXPECT_EQ(c.U32(), 0u);  // only three bytes
        EXPECT_FALSE(c.ok());
        EXPECT_EQ(c.U8(), 0u);  // even what would fit reads as 0 now
        EXPECT_EQ(c.Remaining(), 0u);
    }
    {
        platform::ByteCursor c(bytes, sizeof bytes);
        // Offset 4 lies one past the end of three bytes. The failure sticks: even Seek(0), a valid
        // place, does not clear it.
        c.Seek(4);
        EXPECT_FALSE(c.ok());
        c.Seek(0);
        EXPECT_FALSE(c.ok());
        EXPECT_EQ(c.U8(), 0u);
    }
    {
        platform::ByteCursor c(bytes, sizeof bytes);
        // The first skip reaches 2; the second would reach 4.
        c.Skip(2);
        c.Skip(2);
        EXPECT_FALSE(c.ok());
    }
    {
        platform::ByteCursor c(bytes, sizeof bytes);
        c.Seek(3);  // the end itself is a place to be
        EXPECT_TRUE(c.ok());
        EXPECT_EQ(c.U8(), 0u);
        EXPECT_FALSE(c.ok());
    }
}

TEST(ByteCursor, ReadsSixtyFourBitFieldsEncIntsAndByteRuns) {
    // A 64-bit field, ENCINTs of one, two and three bytes, a run of three bytes.
    const std::string bytes("\x08\x07\x06\x05\x04\x03\x02\x81\x05\x81\x00\x82\x80\x01" "abc", 17);
    platform::ByteCursor c(bytes);
    EXPECT_EQ(c.U64(), 0x8102030405060708u);
    EXPECT_EQ(c.EncInt(), 5u);
    EXPECT_EQ(c.EncInt(), 0x80u);
    EXPECT_EQ(c.EncInt(), (2u << 14) | 1u);
    EXPECT_EQ(c.Take(3), "abc");
    EXPECT_EQ(c.Take(0), "");
    EXPECT_TRUE(c.ok());

    const std::string cut("\x81\x82", 2);  // every byte says another follows
    platform::ByteCursor e(cut);
    EXPECT_EQ(e.EncInt(), 0u);
    EXPECT_FALSE(e.ok());

    platform::ByteCursor t(std::string_view("ab"));
    EXPECT_EQ(t.Take(3), "");
    EXPECT_FALSE(t.ok());
    EXPECT_EQ(t.Take(0), "") << "failed for good";

    platform::ByteCursor u(std::string_view("1234567"));
    EXPECT_EQ(u.U64(), 0u);
    EXPECT_FALSE(u.ok());
}

}  // namespace
