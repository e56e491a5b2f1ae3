/*
 * Checks writing fields to a byte vector and reading them back, with the bytes in between compared
 * against literal values, so that a writer and reader sharing one mistake would still be caught.
 * The writer appends to a vector the test owns, and the reader walks over the same bytes from the
 * front. Running off the end is reported through the reader's state, which lasts from one read to
 * the next.
 */
#include "platform/byte_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using platform::ByteReader;
using platform::ByteWriter;

TEST(ByteIo, FieldsRoundTripLittleEndian) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.u8(0x12);
    out.u16(0x3456);
    out.u32(0x789ABCDEu);
    out.i8(-2);
    out.i16(-3);
    out.i32(-4);
    out.u64(0x0102030405060708ull);
    // The fields start at offsets 0, 1, 3, 7, 8, 10 and 14, which gives the indexes below; the
    // size must hold before they are used.
    ASSERT_EQ(bytes.size(), 1u + 2 + 4 + 1 + 2 + 4 + 8);
    EXPECT_EQ(bytes[1], 0x56);
    EXPECT_EQ(bytes[3], 0xDE);
    EXPECT_EQ(bytes[6], 0x78);
    EXPECT_EQ(bytes[14], 0x08);

    ByteReader in(bytes);
    EXPECT_EQ(in.u8(), 0x12);
    EXPECT_EQ(in.u16(), 0x3456);
    EXPECT_EQ(in.u32(), 0x789ABCDEu);
    EXPECT_EQ(in.i8(), -2);
    EXPECT_EQ(in.i16(), -3);
    EXPECT_EQ(in.i32(), -4);
    EXPECT_EQ(in.u64(), 0x0102030405060708ull);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(ByteIo, ReadPastTheEndAnswersZeroAndStaysFailed) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    ByteReader in(bytes, sizeof bytes);
    EXPECT_EQ(in.u32(), 0x04030201u);
    EXPECT_EQ(in.u32(), 0u) << "only two bytes left";
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(in.u8(), 0) << "the failure is sticky, even for a read that would fit";
    // The nines show that a failed read overwrites its target with zeros instead of leaving it
    // alone.
    uint8_t raw[3] = {9, 9, 9};
    in.bytes(raw, 3);
    EXPECT_EQ(raw[0] | raw[1] | raw[2], 0);
    char text[4] = "abc";
    in.text(text, sizeof text);
    EXPECT_STREQ(text, "");

    // Skipping exactly to the end is allowed; one byte more is the failure.
    ByteReader skipping(bytes, sizeof bytes);
    skipping.skip(6);
    EXPECT_TRUE(skipping.ok());
    skipping.skip(1);
    EXPECT_TRUE(skipping.failed());
}

TEST(ByteIo, TextFieldsAreCutAndTerminated) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.text("abcdef", 4);   // cut to 3 characters and a NUL
    out.text("ab", 4);       // padded
    out.text(std::string_view("x\0y", 3), 3);
    const std::vector<uint8_t> expected = {'a', 'b', 'c', 0, 'a', 'b', 0, 0, 'x', 0, 0};
    EXPECT_EQ(bytes, expected);

    // The first field uses up all four bytes although z is dropped, so the next read starts at a.
    const uint8_t full[] = {'w', 'x', 'y', 'z', 'a', 0, 'q', 'q'};
    ByteReader in(full, sizeof full);
    char field[4];
    in.text(field, sizeof field);
    EXPECT_STREQ(field, "wxy") << "a field without NUL is terminated in its last byte";
    EXPECT_EQ(in.text(4), "a") << "cut at the NUL";
    EXPECT_TRUE(in.ok());
}

TEST(ByteIo, PatchOnlyInsideWhatWasWritten) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.u32(0);
    out.u16(0);
    // Six bytes are written, so a four-byte patch at 2 just fits and one at 3 would end at 7.
    EXPECT_TRUE(out.patchU32(2, 0xAABBCCDDu));
    EXPECT_FALSE(out.patchU32(3, 1));
    // With the largest offset, offset + 4 wraps round to 3, which a plain comparison of the sum
    // would let through.
    EXPECT_FALSE(out.patchU32(static_cast<size_t>(-1), 1));
    ByteReader in(bytes);
    in.skip(2);
    EXPECT_EQ(in.u32(), 0xAABBCCDDu);
}

}  // namespace
