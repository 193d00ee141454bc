/*
 * Exercises a growable byte stream in which reads and writes share one position and move it on by
 * the bytes they handle. The position may be set beyond the end: a read there raises an error,
 * while a write makes the stream grow.
 */
#include "rtl/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "rtl/errors.h"

namespace {

TEST(MemoryStream, WritesGrowAndReadsFollowThePosition) {
    korimo::rtl::TMemoryStream stream;
    const char text[] = "abcdef";
    stream.Write(text, 6);
    EXPECT_EQ(stream.Size(), 6);
    EXPECT_EQ(stream.Position(), 6);

    stream.SetPosition(2);
    char part[3] = {};
    stream.Read(part, 3);
    EXPECT_EQ(std::memcmp(part, "cde", 3), 0);
    EXPECT_EQ(stream.Position(), 5);

    stream.SetPosition(4);
    stream.Write("XYZ", 3);  // overwrites two bytes and grows by one
    EXPECT_EQ(stream.Size(), 7);
    EXPECT_EQ(std::memcmp(stream.Data(), "abcdXYZ", 7), 0);
}

TEST(MemoryStream, ReadPastTheEndRaisesAndReadsNothing) {
    korimo::rtl::TMemoryStream stream;
    stream.Write("ab", 2);
    stream.SetPosition(1);
    // Only one byte is left after position 1, but two are asked for. The read fails as a whole:
    // the '-' marker shows that not even the available byte was delivered.
    char buffer[2] = {'-', '-'};
    EXPECT_THROW(stream.Read(buffer, 2), korimo::rtl::EStreamReadError);
    EXPECT_EQ(buffer[0], '-');
    EXPECT_EQ(stream.Position(), 1);
    // Setting a position past the end is allowed; the error comes only with the read.
    stream.SetPosition(10);
    EXPECT_THROW(stream.Read(buffer, 1), korimo::rtl::EStreamReadError);
}

TEST(MemoryStream, SetSizeZeroFillsAndWritesBehindTheEndFillTheGap) {
    korimo::rtl::TMemoryStream stream;
    stream.SetSize(4);
    EXPECT_EQ(std::memcmp(stream.Data(), "\0\0\0\0", 4), 0);
    // The size is 4, so the write at 6 leaves bytes 4 and 5 as a gap that must be zero, and the
    // size becomes 7.
    stream.SetPosition(6);
    stream.Write("z", 1);
    ASSERT_EQ(stream.Size(), 7);
    EXPECT_EQ(std::memcmp(stream.Data(), "\0\0\0\0\0\0z", 7), 0);
    stream.SetSize(2);
    EXPECT_EQ(stream.Size(), 2);
    stream.SetSize(5);
    EXPECT_EQ(std::memcmp(stream.Data(), "\0\0\0\0\0", 5), 0);
}

}  // namespace
