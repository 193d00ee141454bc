// The OES test of Korimo's own commands: every file whose first 512 bytes hold the two magic
// numbers is an OES file, whatever its size and name; every other answer says why not, and a file
// that cannot be opened is never taken for one that holds no OES header.
#include "korimolib/oes_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "korimolib/file_kind.h"
#include "oes_fixture.h"
#include "program_run.h"

namespace {

using korimo::CheckOESFile;
using korimo::TOESCheck;
using korimo::TOESHeader;
using korimo::TOESVerdict;
using korimo::testing::MakeHeader;
using korimo::testing::OESFileBytes;
using korimo::testing::TTempDir;
using korimo::testing::WriteFile;
namespace fs = std::filesystem;

// An OES file of the given pixel type whose whole length is size bytes.
std::vector<std::uint8_t> OESOfSize(std::int32_t dx, std::int32_t dy, std::int32_t typ,
                                    std::size_t size) {
    // The header comes first and without pixels, so a size below 512 cuts the header from its end
    // (511 drops the last byte and leaves the magic numbers whole), and a larger one is filled up
    // with bytes of 7.
    std::vector<std::uint8_t> bytes = OESFileBytes(MakeHeader(dx, dy, typ), {});
    bytes.resize(size, 7);
    return bytes;
}

// One row of the table: make puts something, or nothing, at the path, and line is the refusal text
// expected, which is empty for an OES file.
struct TCheckCase {
    const char* name;
    std::string file;  // the name inside the folder
    std::function<void(const std::string& path)> make;
    TOESVerdict verdict;
    std::string line;
};

// The literal is split behind \xF6 because the letters "ff" are hexadecimal digits and would be
// read as part of the escape. The expected text is in single-byte characters, not UTF-8.
const std::string kCannotOpen =
    "Die Datei kann nicht ge\xF6"
    "ffnet werden";

// The closure owns the bytes, so it can be run long after the vector it was built from is gone.
std::function<void(const std::string&)> Bytes(std::vector<std::uint8_t> bytes) {
    return [bytes = std::move(bytes)](const std::string& path) { WriteFile(path, bytes); };
}

TEST(OESCheck, TheHeaderDecidesWhateverTheSizeAndTheName) {
    std::vector<std::uint8_t> swapped = OESOfSize(4, 4, 9, 600);
    // Exchanges the two 4-byte magic numbers at 248 and 252 in place; both are still there, but in
    // the wrong order.
    std::swap_ranges(swapped.begin() + 248, swapped.begin() + 252, swapped.begin() + 252);
    // The sizes follow from the header plus the pixels: 509 * 256 * 2 + 512 = 261120 and 196 * 160
    // + 512 = 31872. The two sizes 63007 and 63367 do not fit a 4 x 4 image, which must not
    // matter. The last four cases have no regular file to read; opening the pipe in the ordinary
    // blocking way would wait for a writer and hang the test.
    const TCheckCase cases[] = {
        {"an OES file", "m42.oes", Bytes(OESOfSize(4, 4, 9, 512 + 32)), TOESVerdict::OESFile, ""},
        // The sizes that the kind detection gives to other kinds first.
        {"509 x 256 Typ 9, the size of .SLX", "m13.oes", Bytes(OESOfSize(509, 256, 9, 261120)),
         TOESVerdict::OESFile, ""},
        {"196 x 160 Typ 4, the size of .ST4", "m31.oes", Bytes(OESOfSize(196, 160, 4, 31872)),
         TOESVerdict::OESFile, ""},
        {"the size of .PX", "px.oes", Bytes(OESOfSize(4, 4, 9, 63007)), TOESVerdict::OESFile, ""},
        {"the size of .PIX", "pix.oes", Bytes(OESOfSize(4, 4, 9, 63367)), TOESVerdict::OESFile, ""},
        {"the header alone, 512 bytes", "leer.oes", Bytes(OESOfSize(0, 0, 9, 512)),
         TOESVerdict::OESFile, ""},
        {"a program's extension", "m51.exe", Bytes(OESOfSize(4, 4, 9, 600)), TOESVerdict::OESFile,
         ""},
        {"a name beginning with ~", "~m51", Bytes(OESOfSize(4, 4, 9, 600)), TOESVerdict::OESFile,
         ""},
        {"an unsupported pixel type", "typ16.oes", Bytes(OESOfSize(4, 4, 16, 600)),
         TOESVerdict::UnsupportedTyp, "Pixeltyp 16 wird nicht unterst\xFCtzt"},
        {"a header cut to 511 bytes", "kurz.oes", Bytes(OESOfSize(4, 4, 9, 511)),
         TOESVerdict::NoOESFile, "Dies ist keine OES-Datei"},
        {"an empty file", "leer.txt", Bytes({}), TOESVerdict::NoOESFile,
         "Dies ist keine OES-Datei"},
        {"the magic numbers swapped", "swapped.oes", Bytes(swapped), TOESVerdict::NoOESFile,
         "Dies ist keine OES-Datei"},
        {"text", "notes.txt", Bytes(std::vector<std::uint8_t>(600, 'x')), TOESVerdict::NoOESFile,
         "Dies ist keine OES-Datei"},
        {"missing", "missing.oes", [](const std::string&) {}, TOESVerdict::CannotOpen, kCannotOpen},
        {"a folder", "folder.oes", [](const std::string& p) { fs::create_directory(p); },
         TOESVerdict::CannotOpen, kCannotOpen},
        {"a dangling link", "link.oes",
         [](const std::string& p) { fs::create_symlink(p + "-gone", p); }, TOESVerdict::CannotOpen,
         kCannotOpen},
        {"a pipe without a writer", "pipe.oes",
         [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         TOESVerdict::CannotOpen, kCannotOpen},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that "missing" is really missing and no file of an
        // earlier case is found.
        TTempDir dir;
        const std::string path = dir.File(c.file);
        c.make(path);
        const TOESCheck check = CheckOESFile(path);
        EXPECT_EQ(check.Verdict, c.verdict) << c.name;
        EXPECT_EQ(korimo::RefusalLine(check), c.line) << c.name;
        // When a header is reported, the caller gets the file's first bytes unchanged.
        if (check.HasOESHeader()) {
            const std::vector<std::uint8_t> bytes = korimo::testing::ReadFile(path);
            EXPECT_EQ(std::memcmp(&check.Header, bytes.data(), sizeof check.Header), 0) << c.name;
        }
    }
}

TEST(OESCheck, TheMainWindowsKindDetectionStaysAsItWas) {
    // The same file is an OES file to the OES test and a file of another kind to the viewer.
    TTempDir dir;
    const std::string path = dir.File("m31.oes");
    // 196 * 160 bytes and the header make 31872, the size by which the viewer's detection takes
    // the file for .ST4 despite its magic numbers and its name.
    WriteFile(path, OESOfSize(196, 160, 4, 31872));
    std::string kind;
    bool notRecognised = true;
    korimo::DetectFileKind(path, kind, notRecognised);
    EXPECT_EQ(kind, ".ST4");
    EXPECT_TRUE(CheckOESFile(path).IsOESFile());
}

TEST(OESCheck, AFileWithoutReadPermissionCannotBeOpened) {
    TTempDir dir;
    const std::string path = dir.File("y.oes");
    WriteFile(path, OESOfSize(4, 4, 9, 600));
    // The folder is opened to other users so that the file's own permissions are what stops the
    // read, not the way to it.
    korimo::testing::OpenToEveryone(dir.Path().string());
    fs::permissions(path, fs::perms::none);
    // Permission bits do not hold back the superuser, so the check runs without privileges. Its
    // verdict and text come back joined into one string, the form in which the result is compared
    // below.
    const auto run = korimo::testing::RunUnprivileged([&] {
        const TOESCheck check = CheckOESFile(path);
        return std::to_string(static_cast<int>(check.Verdict)) + "|" + korimo::RefusalLine(check);
    });
    // Where the privileges cannot be given up the test proves nothing, so it is skipped with the
    // reason from run.Text.
    if (!run.Ran) GTEST_SKIP() << run.Text;
    EXPECT_EQ(run.Text,
              std::to_string(static_cast<int>(TOESVerdict::CannotOpen)) + "|" + kCannotOpen);
}

TEST(OESCheck, TheFileStaysOpenBehindTheHeaderForTheCaller) {
    TTempDir dir;
    const std::string path = dir.File("m42.oes");
    std::vector<std::uint8_t> bytes = OESOfSize(2, 1, 9, 516);
    // Offset 512 is the first byte behind the header; 2 x 1 samples of 16 bits make the 516 bytes.
    bytes[512] = 0x34;
    bytes[513] = 0x12;
    WriteFile(path, bytes);
    korimo::rtl::TByteFile file;
    ASSERT_TRUE(CheckOESFile(path, file).IsOESFile());
    ASSERT_TRUE(file.IsOpen());
    std::uint8_t first[2] = {};
    // Reads without seeking: the check must leave the position directly behind the header.
    file.ReadBlock(first, 2);
    EXPECT_EQ(first[0], 0x34);
    EXPECT_EQ(first[1], 0x12);

    // The same file object is used again while it is open; a check that fails must close it and
    // not leave the caller with the earlier file.
    EXPECT_EQ(CheckOESFile(dir.File("missing"), file).Verdict, TOESVerdict::CannotOpen);
    EXPECT_FALSE(file.IsOpen());
}

}  // namespace
