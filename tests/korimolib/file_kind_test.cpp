/*
 * Checks how a path is turned into a kind label and a flag for files that are not recognised. The
 * cases fix an order of rules: program extensions, four exact sizes, the OES header, a leading ~
 * in the name, then the first line; if none fits, the upper-cased extension is the label. Each
 * case describes what to create in a temporary folder, and CheckAll creates it, runs the detection
 * and compares both results. Cases that satisfy two rules at once guard the order, so moving a
 * rule breaks them.
 */
#include "korimolib/file_kind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "korimodef/korimodef.h"
#include "oes_fixture.h"

namespace {

using korimo::DetectFileKind;
using korimo::TOESHeader;
using korimo::testing::MakeHeader;
using korimo::testing::OESFileBytes;
using korimo::testing::TTempDir;
using korimo::testing::WriteFile;

// What stands at the path of a case.
enum class TEntry { File, Directory, Missing };

// For a program extension, kind is that extension and notRecognised is still true, just as for a
// file that no rule fits. A label alone therefore does not say that the content was identified: a
// 1000-byte bild.st4 of filler gives .ST4 with the flag set, while 31872 bytes give .ST4 with it
// clear.
struct TKindCase {
    const char* name;
    std::string path;  // inside the temporary folder; "/" separates folders
    TEntry entry;
    std::string content;
    std::string kind;
    bool notRecognised;
};

// size bytes that begin with an OES header (dx = dy = 0, so the first line is zero bytes),
// with start written over the first bytes.
std::string Oes(std::size_t size, const std::string& start = "", bool swapped = false) {
    TOESHeader header = MakeHeader(0, 0, 9);
    // Both magic numbers are still in the header, only in each other's place, so the detection has
    // to check each at its own position.
    if (swapped) std::swap(header.Magic1, header.Magic2);
    const auto bytes = OESFileBytes(header, {});
    std::string content(bytes.begin(), bytes.end());
    // Cuts the file or fills it with zero bytes to the exact size, since the size alone can decide
    // the kind. This has to come before start is written, so that start never changes the length.
    content.resize(size, '\0');
    content.replace(0, start.size(), start);
    return content;
}

// size bytes whose first line matches nothing.
std::string Filler(std::size_t size) {
    // x begins none of the known first lines, so such a file can be recognised only by its size or
    // its name.
    return std::string(size, 'x');
}

void Create(const TTempDir& dir, const TKindCase& c) {
    const std::filesystem::path path = dir.File(c.path);
    // Paths such as ~ordner/plain.dat need their folder first. This also runs for a missing entry,
    // so that only the last part of the path is absent.
    std::filesystem::create_directories(path.parent_path());
    if (c.entry == TEntry::File) WriteFile(path.string(), c.content);
    if (c.entry == TEntry::Directory) std::filesystem::create_directory(path);
}

// Taking the array by reference lets the compiler deduce N, so a case can be added without keeping
// a count.
template <std::size_t N>
void CheckAll(const TKindCase (&cases)[N]) {
    for (const auto& c : cases) {
        // A new folder for each case, because names such as m31.oes and bild.img return with other
        // contents.
        TTempDir dir;
        Create(dir, c);
        // Both results start out wrong, the label as a text no case expects and the flag as the
        // opposite of the expected one, so a result that is not written fails.
        std::string kind = "alt";
        bool notRecognised = !c.notRecognised;
        DetectFileKind(dir.File(c.path), kind, notRecognised);
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(notRecognised, c.notRecognised) << c.name;
    }
}

TEST(DetectFileKind, DecidesByExtensionSizeHeaderAndName) {
    const auto F = TEntry::File;
    // Sizes are tested on both sides of a limit: 31872 bytes give .ST4, but 31871 with the magic
    // numbers give .KRM; 512 bytes are too few for the header test and 513 are enough. Backslash
    // and colon end a folder part just like a slash, even where the file system takes them as
    // ordinary characters: without that, DATEN.NEU\README would get an extension from its folder
    // name.
    const TKindCase cases[] = {
        // Program files are never looked into.
        {"FOTO.EXE holding an OES file", "FOTO.EXE", F, Oes(1000), ".EXE", true},
        {"foto.exe in lower case", "foto.exe", F, Oes(1000), ".EXE", true},
        {".Com in mixed case", "x.Com", F, Oes(1000), ".COM", true},
        {".BAT with a matching first line", "x.bat", F, "SIMPLE  = T", ".BAT", true},
        {".DLL of a size with a label", "x.dll", F, Filler(31872), ".DLL", true},
        {".INI named with ~", "~x.ini", F, Filler(100), ".INI", true},
        {".SYS of a size with a label", "x.sys", F, Filler(63007), ".SYS", true},
        {".CFG with a matching first line", "x.cfg", F, "ST-7", ".CFG", true},
        {".EXE1 is no program extension", "x.exe1", F, "SIMPLE", ".FTS", false},
        // The four exact sizes, before the header.
        {"m31.oes, 100000 bytes with the magic numbers", "m31.oes", F, Oes(100000), ".KRM", false},
        {"the same cut to 31872 bytes", "m31.oes", F, Oes(31872), ".ST4", false},
        {"63007 bytes", "m31.oes", F, Oes(63007), ".PX", false},
        {"63367 bytes", "m31.oes", F, Oes(63367), ".PIX", false},
        {"261120 bytes", "m31.oes", F, Oes(261120), ".SLX", false},
        {"63007 bytes without a header", "rohdaten", F, Filler(63007), ".PX", false},
        {"63367 bytes with a matching first line", "x.fts", F, "SIMPLE" + Filler(63361), ".PIX",
         false},
        {"31872 bytes named with ~", "~x.dat", F, Filler(31872), ".ST4", false},
        {"31871 bytes with the magic numbers", "m31.oes", F, Oes(31871), ".KRM", false},
        {"31873 bytes without a header", "daten.bin", F, Filler(31873), ".BIN", true},
        // The header test needs more than 512 bytes.
        {"512 bytes holding a valid header", "kopf.oes", F, Oes(512), ".OES", true},
        {"512 bytes holding a valid header that begins SIMPLE", "kopf.oes", F, Oes(512, "SIMPLE"),
         ".FTS", false},
        {"513 bytes holding a valid header", "kopf.oes", F, Oes(513), ".KRM", false},
        {"magic numbers swapped", "m31.oes", F, Oes(1000, "", true), ".OES", true},
        {"~ name holding an OES header", "~bild.oes", F, Oes(1000), ".KRM", false},
        // The ~ name rule, before the first line.
        {"~temp.dat with a matching first line", "~temp.dat", F, "SIMPLE  = T", ".SLX", false},
        {"an empty file named ~", "~", F, "", ".SLX", false},
        {"~ after a backslash", "ordner\\~temp.dat", F, Filler(100), ".SLX", false},
        {"~ after a colon", "a:~temp.dat", F, Filler(100), ".SLX", false},
        {"~ only in the folder name", "~ordner/plain.dat", F, Filler(100), ".DAT", true},
        {"~ not first in the name", "a~temp.dat", F, Filler(100), ".DAT", true},
        {"~ file that is missing", "~fehlt.dat", TEntry::Missing, "", ".DAT", true},
        {"~ folder", "~archiv", TEntry::Directory, "", "", true},
        // The extension as the label of a file that is not recognised.
        {"empty leer.txt", "leer.txt", F, "", ".TXT", true},
        {"README in DATEN.NEU", "DATEN.NEU/README", F, Filler(100), "", true},
        {"README behind a backslash", "DATEN.NEU\\README", F, Filler(100), "", true},
        {"README behind a colon", "DATEN.NEU:README", F, Filler(100), "", true},
        {"archiv.tar.gz", "archiv.tar.gz", F, Filler(100), ".GZ", true},
        {"bild.st4 of 1000 bytes", "bild.st4", F, Filler(1000), ".ST4", true},
        {"bytes above 127 stay as they are", "bild.\xE4rger", F, Filler(100), ".\xE4RGER", true},
        {"name ending in a dot", "bild.", F, Filler(100), ".", true},
        {"a folder", "bilder.oes", TEntry::Directory, "", ".OES", true},
        {"a missing file", "fehlt.fts", TEntry::Missing, "", ".FTS", true},
    };
    CheckAll(cases);
}

TEST(DetectFileKind, DecidesByTheFirstSixCharactersOfTheFirstLine) {
    const auto F = TEntry::File;
    // The line ends at a carriage return or at the end-of-file mark 0x1A, while a line feed counts
    // as a character: CCD, line feed, WOR does not give CCDWOR. Only the beginning is compared, so
    // three characters are enough for ST- and CCW. Literals like "\xFC" "1" are split because the
    // 1 would otherwise be read as a further hex digit, and the zero-byte case passes its length
    // because a plain literal would end at the zero.
    const TKindCase cases[] = {
        {"simple in lower case with blanks and =", "bild.fit", F,
         "simple  =                    T\r\nBITPIX  = 16", ".FTS", false},
        {"sImPlE", "bild.fit", F, "sImPlE", ".FTS", false},
        {"st-7", "bild.img", F, "st-7 Compressed Image\r\n", ".STX", false},
        {"ST- and nothing else", "bild.img", F, "ST-", ".STX", false},
        {"CCDWORK", "bild.img", F, "CCDWORK", ".STX", false},
        {"ccdwor in lower case", "bild.img", F, "ccdwor\r\n", ".STX", false},
        {"ccw", "bild.img", F, "ccw 1.0\r\n", ".CCW", false},
        {"CCW and nothing else", "bild.img", F, "CCW", ".CCW", false},
        {"0xFC and 1", "bild.img", F,
         "\xFC"
         "1",
         ".MPS", false},
        {"0xFC and 1 and more", "bild.img", F,
         "\xFC"
         "1234\r\n",
         ".MPS", false},
        // Lines that match nothing keep the extension as the label.
        {"0xFC and a carriage return", "bild.img", F, "\xFC\r1", ".IMG", true},
        {"0xFC alone", "bild.img", F, "\xFC", ".IMG", true},
        {"0xDC and 1: bytes above 127 are not upper-cased", "bild.img", F,
         "\xDC"
         "1",
         ".IMG", true},
        {"CCD, carriage return, WOR: the line is CCD", "bild.img", F, "CCD\rWOR", ".IMG", true},
        {"CCD, line feed, WOR: the line feed is a character", "bild.img", F, "CCD\nWOR", ".IMG",
         true},
        {"line feed before SIMPLE", "bild.img", F, "\nSIMPLE", ".IMG", true},
        {"CCDWO is too short", "bild.img", F, "CCDWO", ".IMG", true},
        {"ST is too short", "bild.img", F, "ST", ".IMG", true},
        {"SIMPL and a carriage return", "bild.img", F, "SIMPL\rE", ".IMG", true},
        {"end-of-file mark inside SIMPLE", "bild.img", F, "SIM\x1APLE", ".IMG", true},
        {"end-of-file mark first", "bild.img", F, "\x1ASIMPLE", ".IMG", true},
        {"empty first line", "bild.img", F, "\r\nSIMPLE", ".IMG", true},
        {"blank before SIMPLE", "bild.img", F, " SIMPLE", ".IMG", true},
        {"zero byte first", "bild.img", F, std::string("\0SIMPLE", 7), ".IMG", true},
    };
    CheckAll(cases);
}

// A file of 1000 bytes with the magic numbers is recognised by its header, so the detection has to
// read one. It must not read it into korimo::Header, where a caller may hold the header of another
// image.
TEST(DetectFileKind, LeavesTheGlobalHeaderAlone) {
    TTempDir dir;
    const std::string path = dir.File("m31.oes");
    WriteFile(path, Oes(1000));
    // Fills every byte with a pattern, so that a change anywhere in the header shows, even one
    // that writes zeros.
    std::memset(&korimo::Header, 0x5A, sizeof korimo::Header);
    std::string kind;
    bool notRecognised = true;
    DetectFileKind(path, kind, notRecognised);
    EXPECT_EQ(kind, ".KRM");
    EXPECT_FALSE(notRecognised);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&korimo::Header);
    for (std::size_t i = 0; i < sizeof korimo::Header; ++i) ASSERT_EQ(bytes[i], 0x5A) << i;
    // The header is shared by the whole test program; zero it so that later tests do not meet the
    // pattern.
    std::memset(&korimo::Header, 0, sizeof korimo::Header);
}

}  // namespace
