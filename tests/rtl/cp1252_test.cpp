/*
 * Checks the conversions between Windows-1252 bytes, UTF-8 file names and text to be shown, with
 * inputs and expected results spelled out as bytes. The table for 0x80..0x9F serves both
 * directions, and other tests chain the two conversions to show that nothing inside the code page
 * is lost on the way. The file-name functions also take names that are not valid UTF-8, and the
 * terminal functions turn control characters and stray bytes into visible escapes. The tests share
 * only constant data, so their order doesn't matter.
 */
#include "rtl/cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One byte of the code page and its UTF-8 form. A C string is enough for utf8 because no row maps
// to U+0000.
struct TByteCase {
    unsigned char byte;
    const char* utf8;
    const char* name;
};

// Bytes 0x80..0x9F: the Windows-1252 table, the five free bytes as their own control characters.
const TByteCase kHighControlBlock[] = {
    {0x80, "\xE2\x82\xAC", "euro sign"},
    {0x81, "\xC2\x81", "free, U+0081"},
    {0x82, "\xE2\x80\x9A", "single low-9 quotation mark"},
    {0x83, "\xC6\x92", "latin small letter f with hook"},
    {0x84, "\xE2\x80\x9E", "double low-9 quotation mark"},
    {0x85, "\xE2\x80\xA6", "horizontal ellipsis"},
    {0x86, "\xE2\x80\xA0", "dagger"},
    {0x87, "\xE2\x80\xA1", "double dagger"},
    {0x88, "\xCB\x86", "modifier letter circumflex accent"},
    {0x89, "\xE2\x80\xB0", "per mille sign"},
    {0x8A, "\xC5\xA0", "latin capital letter s with caron"},
    {0x8B, "\xE2\x80\xB9", "single left-pointing angle quotation mark"},
    {0x8C, "\xC5\x92", "latin capital ligature oe"},
    {0x8D, "\xC2\x8D", "free, U+008D"},
    {0x8E, "\xC5\xBD", "latin capital letter z with caron"},
    {0x8F, "\xC2\x8F", "free, U+008F"},
    {0x90, "\xC2\x90", "free, U+0090"},
    {0x91, "\xE2\x80\x98", "left single quotation mark"},
    {0x92, "\xE2\x80\x99", "right single quotation mark"},
    {0x93, "\xE2\x80\x9C", "left double quotation mark"},
    {0x94, "\xE2\x80\x9D", "right double quotation mark"},
    {0x95, "\xE2\x80\xA2", "bullet"},
    {0x96, "\xE2\x80\x93", "en dash"},
    {0x97, "\xE2\x80\x94", "em dash"},
    {0x98, "\xCB\x9C", "small tilde"},
    {0x99, "\xE2\x84\xA2", "trade mark sign"},
    {0x9A, "\xC5\xA1", "latin small letter s with caron"},
    {0x9B, "\xE2\x80\xBA", "single right-pointing angle quotation mark"},
    {0x9C, "\xC5\x93", "latin small ligature oe"},
    {0x9D, "\xC2\x9D", "free, U+009D"},
    {0x9E, "\xC5\xBE", "latin small letter z with caron"},
    {0x9F, "\xC5\xB8", "latin capital letter y with diaeresis"},
};

// The cast carries bytes above 0x7F into char, which may be signed; the count of 1 gives a
// one-byte string even for NUL.
std::string Byte(unsigned char b) {
    return std::string(1, static_cast<char>(b));
}

// The five free bytes are mapped like the others, not rejected: 0x81 becomes C2 81, that is
// U+0081. Without this the way back could not restore every byte.
TEST(Cp1252ToUtf8, MapsBytes0x80To0x9FByTheTable) {
    for (const auto& c : kHighControlBlock) {
        EXPECT_EQ(korimo::rtl::Cp1252ToUtf8(Byte(c.byte)), c.utf8) << c.name;
    }
}

TEST(Cp1252ToUtf8, KeepsAsciiAndMapsTheUpperHalfToLatin1) {
    struct TCase {
        const char* name;
        std::string cp1252;
        // Null means that the text must come back unchanged. The expected value is then copied
        // from cp1252, a std::string, so the case with a NUL inside is compared over all its five
        // bytes, where a C string would end after the "a".
        const char* utf8;
    };
    const TCase cases[] = {
        {"empty", "", ""},
        {"ASCII with control bytes", std::string("a\0\t~\x7F", 5), nullptr},
        {"no-break space", "\xA0", "\xC2\xA0"},
        {"degree sign", "\xB0", "\xC2\xB0"},
        {"German text",
         "Bildgr\xF6sse, Flie\xDF"
         "komma, \xDC",
         "Bildgr\xC3\xB6sse, Flie\xC3\x9F"
         "komma, \xC3\x9C"},
        {"y with diaeresis", "\xFF", "\xC3\xBF"},
        {"mixed", "25\xB0 \x80", "25\xC2\xB0 \xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        const std::string expected = c.utf8 ? std::string(c.utf8) : c.cp1252;
        EXPECT_EQ(korimo::rtl::Cp1252ToUtf8(c.cp1252), expected) << c.name;
    }
}

TEST(FileNameToCp1252, TakesBackEveryByteOfTheCodePage) {
    for (const auto& c : kHighControlBlock) {
        EXPECT_EQ(korimo::rtl::FileNameToCp1252(c.utf8), Byte(c.byte)) << c.name;
    }
    // All 256 values stand in one string, NUL included, so each is also converted next to its
    // neighbours. Byte 0xE4, for example, becomes C3 A4 on the way out and must come back as the
    // single byte E4.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(korimo::rtl::FileNameToCp1252(korimo::rtl::Cp1252ToUtf8(all)), all);
}

TEST(FileNameToCp1252, RoundTripsUtf8NamesInsideTheCodePage) {
    const char* names[] = {
        "",
        "M31_2000.KRM",
        "Bildgr\xC3\xB6sse \xC3\x84\xC3\x96\xC3\x9C\xC3\x9F.krm",
        "Preis \xE2\x82\xAC 5 \xE2\x80\x93 \xE2\x80\x9Equote\xE2\x80\x9C",
        "ctl \xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D end",
        "\xC2\xA0\xC3\xBF\xC5\xB8\xE2\x84\xA2",
    };
    // The opposite round trip to the one above, starting from UTF-8. It holds only while each
    // character has a byte in the code page; the control characters of the free bytes count as
    // such, so C2 81 goes to 81 and back.
    for (const char* name : names) {
        EXPECT_EQ(korimo::rtl::Cp1252ToUtf8(korimo::rtl::FileNameToCp1252(name)), name) << name;
    }
}

TEST(FileNameToCp1252, ConvertsValidSequencesAndKeepsStrayBytes) {
    struct TCase {
        const char* name;
        std::string fileName;
        std::string expected;
    };
    // Only well-formed sequences are decoded; other bytes pass through one at a time. In E9 C3 A9
    // the E9 lacks its continuation bytes and stays, then C3 A9 is decoded to E9, which gives E9
    // E9. Overlong forms, surrogates and values above U+10FFFF have plausible lead and
    // continuation bytes but are malformed all the same, so C0 AF stays two bytes and does not
    // become a slash.
    const TCase cases[] = {
        {"umlaut", "\xC3\xA4.oes", "\xE4.oes"},
        {"euro sign", "\xE2\x82\xAC", "\x80"},
        {"Latin-1 name, not UTF-8", "Caf\xE9.krm", "Caf\xE9.krm"},
        {"lead byte at the end", "a\xC3", "a\xC3"},
        {"lead byte before ASCII", "\xC3(", "\xC3("},
        {"lone continuation byte", "\x80x", "\x80x"},
        {"cut three-byte sequence", "\xE2\x82x", "\xE2\x82x"},
        {"overlong slash", "\xC0\xAF", "\xC0\xAF"},
        {"overlong three-byte form", "\xE0\x80\xAF", "\xE0\x80\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
        {"byte 0xFF", "\xFF\xFE", "\xFF\xFE"},
        {"stray byte then a valid sequence", "\xE9\xC3\xA9", "\xE9\xE9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(korimo::rtl::FileNameToCp1252(c.fileName), c.expected) << c.name;
}

TEST(FileNameToCp1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    struct TCase {
        const char* name;
        std::string fileName;
        std::string expected;
    };
    const TCase cases[] = {
        {"C1 control U+0080 (byte 0x80 is the euro sign)", "\xC2\x80", "?"},
        {"C1 control U+009F", "\xC2\x9F", "?"},
        {"Greek alpha", "\xCE\xB1.krm", "?.krm"},
        {"CJK, three bytes", "\xE6\x98\x9F\xE5\x9B\xBE", "??"},
        {"emoji, four bytes", "M31 \xF0\x9F\x94\xAD", "M31 ?"},
        {"largest code point", "\xF4\x8F\xBF\xBF", "?"},
        {"replacement character", "\xEF\xBF\xBD", "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(korimo::rtl::FileNameToCp1252(c.fileName), c.expected) << c.name;
}

TEST(FileNameToUtf8, KeepsUtf8NamesAndShowsOtherBytesAsTheirCodePageCharacters) {
    struct TCase {
        const char* name;
        std::string fileName;
        const char* expected;
    };
    // The choice is made for each sequence, not for the whole name: in E9 C3 A9 the stray E9 is
    // converted to C3 A9 and the valid pair after it stays as it is. The malformed surrogate ED A0
    // 80 is read as three code page characters, U+00ED, U+00A0 and the euro sign. Unlike in
    // FileNameToCp1252, characters outside the code page survive.
    const TCase cases[] = {
        {"ASCII", "M31_2000.KRM", "M31_2000.KRM"},
        {"UTF-8 umlauts", "Gr\xC3\xBC\xC3\x9F.oes", "Gr\xC3\xBC\xC3\x9F.oes"},
        {"UTF-8 outside the code page", "\xE6\x98\x9F M31 \xF0\x9F\x94\xAD",
         "\xE6\x98\x9F M31 \xF0\x9F\x94\xAD"},
        {"Latin-1 a-umlaut", "K\xE4se.oes", "K\xC3\xA4se.oes"},
        {"Windows-1252 euro sign and quotes", "\x80 \x84x\x93",
         "\xE2\x82\xAC \xE2\x80\x9Ex\xE2\x80\x9C"},
        {"free byte of the code page", "\x81", "\xC2\x81"},
        {"lead byte before ASCII", "\xDF!", "\xC3\x9F!"},
        {"stray byte then a valid sequence", "\xE9\xC3\xA9", "\xC3\xA9\xC3\xA9"},
        {"surrogate bytes", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(korimo::rtl::FileNameToUtf8(c.fileName), c.expected) << c.name;
}

TEST(TerminalText, KeepsPrintableUtf8AndEscapesControlsStrayBytesAndBackslashes) {
    struct TCase {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    const TCase cases[] = {
        {"plain ASCII", "m42 orion.oes", "m42 orion.oes"},
        {"umlauts, euro sign and emoji stay", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x94\xAD",
         "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x94\xAD"},
        {"escape sequence", "a\x1B[31mb", "a\\x1B[31mb"},
        {"NUL, tab, line feed, carriage return", std::string("\0\t\n\r", 4),
         "\\x00\\x09\\x0A\\x0D"},
        {"DEL", "x\x7Fy", "x\\x7Fy"},
        {"C1 controls U+0080, U+0090 and U+009F", "\xC2\x80\xC2\x90\xC2\x9F",
         "\\u0080\\u0090\\u009F"},
        {"operating-system command U+009D",
         "\xC2\x9D"
         "0;title\x07",
         "\\u009D0;title\\x07"},
        {"U+00A0 after the C1 block stays", "\xC2\xA0", "\xC2\xA0"},
        {"backslash", "back\\slash", "back\\\\slash"},
        {"Latin-1 byte, no UTF-8", "M\xE4rz", "M\\xE4rz"},
        {"byte 0x9B alone (an 8-bit control sequence introducer)",
         "\x9B"
         "31m",
         "\\x9B31m"},
        {"cut sequence", "a\xE2\x82", "a\\xE2\\x82"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(korimo::rtl::TerminalText(c.bytes), c.expected) << c.name;
}

TEST(TerminalData, KeepsTheLayoutOfDataButNoOtherControl) {
    struct TCase {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // Line feed, CR LF and tab pass through, so rows and columns keep their shape; other controls
    // and stray bytes are escaped as in TerminalText. The backslash stays single here, since
    // doubling it would change the data.
    const TCase cases[] = {
        {"CSV line with CR LF and a quoted line feed", "\"a\nb\",c\r\n", "\"a\nb\",c\r\n"},
        {"tab and backslash stay", "a\tb\\c", "a\tb\\c"},
        {"escape sequence", "a\x1B[31mb", "a\\x1B[31mb"},
        {"NUL and bell", std::string("\0\a", 2), "\\x00\\x07"},
        {"C1 control sequence introducer U+009B",
         "\xC2\x9B"
         "31m",
         "\\u009B31m"},
        {"byte 0x9B alone", "\x9B", "\\x9B"},
        {"umlaut stays", "\xC3\xA4", "\xC3\xA4"},
    };
    for (const auto& c : cases) EXPECT_EQ(korimo::rtl::TerminalData(c.bytes), c.expected) << c.name;
}

TEST(TerminalText, ShowsEveryWindows1252ByteWithoutAControlCharacter) {
    for (int byte = 0; byte < 256; ++byte) {
        // The conversion decides what there is to escape: 0x80 becomes the euro sign and may stay,
        // while 0x81 becomes C2 81, a C1 control, and may not.
        const std::string shown =
            korimo::rtl::TerminalText(korimo::rtl::Cp1252ToUtf8(std::string(1, char(byte))));
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // Where char is signed, bytes from 0x80 up would be negative and wrongly count as
            // below 0x20.
            const auto b = static_cast<unsigned char>(shown[i]);
            EXPECT_FALSE(b < 0x20 || b == 0x7F) << "byte " << byte;
            // A C1 control in UTF-8 is 0xC2 followed by 0x80..0x9F.
            EXPECT_FALSE(b == 0xC2 && i + 1 < shown.size() &&
                         static_cast<unsigned char>(shown[i + 1]) < 0xA0)
                << "byte " << byte;
        }
    }
    // The loop would also accept output that simply dropped the controls; this demands that the
    // five free bytes be visible.
    EXPECT_EQ(korimo::rtl::TerminalText(korimo::rtl::Cp1252ToUtf8("\x81\x8D\x8F\x90\x9D")),
              "\\u0081\\u008D\\u008F\\u0090\\u009D");
}

TEST(Cp1252ToAscii, SpellsOutUmlautsAndTheDegreeAndMarksEverythingElse) {
    struct TCase {
        const char* name;
        std::string text;
        std::string ascii;
    };
    // The result can be longer than the text: an umlaut or sharp s becomes two letters and the
    // degree sign three, so the three bytes of the degree case give the five characters "5degC".
    // Anything else outside 0x20..0x7E gives one question mark per byte, the tab included, hence
    // six of them before "~ " in the last case.
    const TCase cases[] = {
        {"printable ASCII stays", "Nebel M42 ~'\"", "Nebel M42 ~'\""},
        {"umlauts and sharp s",
         "Gr\xFC\xDF"
         "e aus K\xF6ln, \xC4\xD6\xDC\xE4",
         "Gruesse aus Koeln, AeOeUeae"},
        {"the degree sign",
         "5\xB0"
         "C",
         "5degC"},
        {"other letters, controls and the undefined bytes", "\xE9\x80\x7F\x01\x81\t~ ", "??????~ "},
    };
    for (const TCase& c : cases) EXPECT_EQ(korimo::rtl::Cp1252ToAscii(c.text), c.ascii) << c.name;
}

}  // namespace
