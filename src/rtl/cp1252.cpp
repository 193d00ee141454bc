/*
 * Converts between Windows-1252 and UTF-8 and escapes bytes for a terminal. Input that may be
 * UTF-8 goes through WalkUtf8, which cuts it with DecodeUtf8 into well-formed sequences and stray
 * bytes and hands each piece to one of two callbacks; its callers differ in what those callbacks
 * append. CharacterOf and ByteOf read the same table in opposite directions. No state is kept
 * between calls, and malformed input is not an error: each piece still yields some output.
 */
#include "rtl/cp1252.h"

#include <cstdint>
#include <optional>

namespace korimo::rtl {

namespace {

// The characters of bytes 0x80..0x9F. The five free bytes stand for the control character with
// their own number.
constexpr char32_t kHighControlBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80..0x87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88..0x8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90..0x97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98..0x9F
};

char32_t CharacterOf(unsigned char byte) {
    // Outside this range the byte and its character have the same number: 0x80 gives U+20AC from
    // entry 0, while 0xE4 falls through as U+00E4.
    if (byte >= 0x80 && byte <= 0x9F) return kHighControlBlock[byte - 0x80];
    return byte;
}

// The Windows-1252 byte of a character, if the code page holds it.
std::optional<unsigned char> ByteOf(char32_t c) {
    // U+0080..U+009F are left out here on purpose. U+0080 stands in no table entry, since byte
    // 0x80 is the euro sign, and ends as nullopt; U+0081 is found at entry 1 and gives 0x81.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (unsigned i = 0; i < 32; ++i) {
        if (kHighControlBlock[i] == c) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E4 gives 0xC3 0xA4: the upper bits (3) go into the lead byte, the low six (0x24)
        // into the continuation byte.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Windows-1252 holds nothing beyond U+FFFF.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

struct TDecoded {
    char32_t character;
    std::size_t length;
};

// The well-formed UTF-8 sequence at the start of `text`, if there is one.
std::optional<TDecoded> DecodeUtf8(std::string_view text) {
    // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and miss
    // the range tests below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The text must not be empty, because this byte is read before any length check. WalkUtf8
    // keeps to that by calling only while i is below the size.
    const unsigned char lead = byte(0);
    if (lead < 0x80) return TDecoded{lead, 1};

    std::size_t length = 0;
    char32_t c = 0;
    char32_t smallest = 0;  // below this the sequence is not the shortest form
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1Fu;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0Fu;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07u;
        smallest = 0x10000;
    } else {
        return std::nullopt;  // a continuation byte, 0xC0, 0xC1 or 0xF5..0xFF
    }
    // A sequence cut off by the end of the text counts as malformed. The test must come before the
    // loop, which reads up to length bytes.
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) return std::nullopt;
        c = (c << 6) | (byte(i) & 0x3Fu);
    }
    // The lead byte alone does not rule out these forms: 0xE0 0x80 0x80 decodes to 0, below 0x800;
    // 0xED 0xA0 0x80 to the surrogate U+D800; 0xF4 0x90 0x80 0x80 to 0x110000.
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    return TDecoded{c, length};
}

// Walks text in order: character(c, sequence) for each well-formed UTF-8 sequence, stray(byte)
// for each byte that belongs to none.
template <typename TOnCharacter, typename TOnStray>
void WalkUtf8(std::string_view text, TOnCharacter character, TOnStray stray) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto decoded = DecodeUtf8(text.substr(i));
        if (!decoded) {
            stray(static_cast<unsigned char>(text[i]));
            // Moves on by one byte only, so that a good sequence right behind a broken one is
            // still found: 0xC3 followed by "A" gives one stray byte and then the character "A".
            ++i;
            continue;
        }
        character(decoded->character, text.substr(i, decoded->length));
        i += decoded->length;
    }
}

constexpr const char* kHexDigits = "0123456789ABCDEF";

// Appends prefix and the byte's two hexadecimal digits.
void AppendHexByte(std::string& out, const char* prefix, unsigned char byte) {
    out += prefix;
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    // A lower bound: bytes from 0x80 up take two or three bytes in UTF-8, and the string then
    // grows by itself.
    out.reserve(text.size());
    for (char ch : text) AppendUtf8(out, CharacterOf(static_cast<unsigned char>(ch)));
    return out;
}

std::string FileNameToCp1252(std::string_view name) {
    std::string out;
    // Enough for the whole result, since a sequence of one to four bytes or a stray byte yields
    // exactly one byte.
    out.reserve(name.size());
    WalkUtf8(
        name,
        [&out](char32_t c, std::string_view) {
            const auto byte = ByteOf(c);
            out += byte ? static_cast<char>(*byte) : '?';
        },
        // Not UTF-8: the byte is a Windows-1252 character itself.
        [&out](unsigned char byte) { out += static_cast<char>(byte); });
    return out;
}

std::string FileNameToUtf8(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    WalkUtf8(
        name, [&out](char32_t, std::string_view sequence) { out += sequence; },
        [&out](unsigned char byte) { AppendUtf8(out, CharacterOf(byte)); });
    return out;
}

namespace {

// TerminalText, and with keepLayout TerminalData.
std::string TerminalSafe(std::string_view bytes, bool keepLayout) {
    std::string out;
    out.reserve(bytes.size());
    WalkUtf8(
        bytes,
        [&out, keepLayout](char32_t c, std::string_view sequence) {
            const bool layout = c == '\n' || c == '\r' || c == '\t' || c == '\\';
            // Must come before the tests below, which would escape line feed, carriage return and
            // tab as characters under 0x20 and double the backslash.
            if (keepLayout && layout) {
                out += sequence;
            } else if (c < 0x20 || c == 0x7F) {
                AppendHexByte(out, "\\x", static_cast<unsigned char>(c));
            } else if (c >= 0x80 && c <= 0x9F) {
                AppendHexByte(out, "\\u00", static_cast<unsigned char>(c));
            } else if (c == '\\') {
                out += "\\\\";
            } else {
                out += sequence;
            }
        },
        [&out](unsigned char byte) { AppendHexByte(out, "\\x", byte); });
    return out;
}

}  // namespace

std::string TerminalText(std::string_view bytes) {
    return TerminalSafe(bytes, false);
}

std::string TerminalData(std::string_view bytes) {
    return TerminalSafe(bytes, true);
}

std::string Cp1252ToAscii(std::string_view text) {
    std::string ascii;
    ascii.reserve(text.size());
    for (const char c : text) {
        // The case labels are positive, so the byte is compared unsigned; as a signed char 0xE4
        // would be -28 and match none.
        switch (static_cast<unsigned char>(c)) {
            case 0xE4:
                ascii += "ae";
                break;
            case 0xF6:
                ascii += "oe";
                break;
            case 0xFC:
                ascii += "ue";
                break;
            case 0xC4:
                ascii += "Ae";
                break;
            case 0xD6:
                ascii += "Oe";
                break;
            case 0xDC:
                ascii += "Ue";
                break;
            case 0xDF:
                ascii += "ss";
                break;
            case 0xB0:
                ascii += "deg";
                break;
            default:
                // Where char is signed, bytes from 0x80 up are negative and fail the first test;
                // where it is unsigned, they fail the second. Both ways they become "?".
                ascii += c >= 0x20 && c <= 0x7E ? c : '?';
                break;
        }
    }
    return ascii;
}

}  // namespace korimo::rtl
