/*
 * Pins down sequential reads, positioned reads, opening and the reading of a short first line,
 * against real files made in a temporary folder. ReadBlock moves the file's position and
 * ReadBlockAt leaves it alone; both raise EInOutError when the bytes asked for run past the end.
 * Open and ReadFirstTextLine report a file they can't open by returning false instead.
 */
#include "rtl/byte_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "oes_fixture.h"
#include "rtl/errors.h"

namespace {

using korimo::testing::TTempDir;
using korimo::testing::WriteFile;

TEST(ByteFile, ReadsBlocksAndRaisesAtTheEndLeavingTheBytesThatWereThere) {
    TTempDir dir;
    WriteFile(dir.File("f"), std::string("12345"));
    korimo::rtl::TByteFile file;
    ASSERT_TRUE(file.Open(dir.File("f")));
    EXPECT_EQ(file.Size(), 5);
    std::array<char, 3> block{};
    file.ReadBlock(block.data(), 3);
    EXPECT_EQ(std::memcmp(block.data(), "123", 3), 0);
    // The dots show what the failing read touches: two of the three bytes asked for exist, so "45"
    // arrives and the third place keeps its dot.
    block.fill('.');
    try {
        file.ReadBlock(block.data(), 3);
        ADD_FAILURE() << "no end-of-file error";
    } catch (const korimo::rtl::EInOutError& e) {
        EXPECT_EQ(e.Message(), "Lesen nach Dateiende (EOF)");
    }
    EXPECT_EQ(std::memcmp(block.data(), "45.", 3), 0);
}

// A read at a position leaves the position of the next sequential read where it was.
TEST(ByteFile, ReadsBlocksAtAPositionAndRaisesAtTheEnd) {
    TTempDir dir;
    WriteFile(dir.File("f"), std::string("0123456789"));
    korimo::rtl::TByteFile file;
    ASSERT_TRUE(file.Open(dir.File("f")));
    std::array<char, 4> block{};
    file.ReadBlock(block.data(), 2);
    file.ReadBlockAt(6, block.data(), 4);
    EXPECT_EQ(std::memcmp(block.data(), "6789", 4), 0);
    // The position is still 2 after the read at 6, so "23" comes next; had the two reads shared a
    // position, it would stand at the end, 10.
    file.ReadBlock(block.data(), 2);
    EXPECT_EQ(std::memcmp(block.data(), "23", 2), 0);
    try {
        file.ReadBlockAt(8, block.data(), 3);
        ADD_FAILURE() << "no end-of-file error";
    } catch (const korimo::rtl::EInOutError& e) {
        EXPECT_EQ(e.Message(), "Lesen nach Dateiende (EOF)");
    }
}

TEST(ByteFile, OpensOnlyRegularFiles) {
    TTempDir dir;
    korimo::rtl::TByteFile file;
    EXPECT_FALSE(file.Open(dir.File("missing")));
    EXPECT_FALSE(file.Open(dir.Path().string()));  // a directory
    const std::string fifo = dir.File("pipe");
    // A blocking open of a FIFO for reading waits for a writer, so an Open that blocked would hang
    // this test, not fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(file.Open(fifo));  // returns at once, no writer needed
}

TEST(ByteFile, OpensAFileThatAnotherWriterHoldsOpen) {
    TTempDir dir;
    WriteFile(dir.File("shared"), std::string("abc"));
    korimo::rtl::TByteFile first;
    korimo::rtl::TByteFile second;
    ASSERT_TRUE(first.Open(dir.File("shared")));
    EXPECT_TRUE(second.Open(dir.File("shared")));
}

struct TLineCase {
    const char* name;
    std::string content;
    std::string expected;
};

TEST(ReadFirstTextLine, EndsAtCarriageReturnOrEndOfFileMark) {
    TTempDir dir;
    const TLineCase cases[] = {
        {"carriage return ends", "CCD\rWOR", "CCD"},
        {"line feed is a character", "CCD\nWOR", std::string("CCD\nWO")},
        {"end-of-file mark ends",
         "AB\x1A"
         "CD",
         "AB"},
        {"empty file", "", ""},
        {"short file", "ab", "ab"},
        {"only six characters are read", "SIMPLE  =   T", "SIMPLE"},
    };
    for (const auto& c : cases) {
        WriteFile(dir.File("t"), c.content);
        // The old content must be replaced even by the empty file, where the call succeeds with an
        // empty line.
        std::string line = "junk";
        ASSERT_TRUE(korimo::rtl::ReadFirstTextLine(dir.File("t"), 6, line)) << c.name;
        EXPECT_EQ(line, c.expected) << c.name;
    }
    std::string line;
    EXPECT_FALSE(korimo::rtl::ReadFirstTextLine(dir.File("none"), 6, line));
}

}  // namespace
