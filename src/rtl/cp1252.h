// Windows-1252, the single-byte code page of all the program's own texts, and its meeting point
// with UTF-8, the encoding of the Linux file system and of the windowing and terminal side; and
// the escaping of what is printed on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace korimo::rtl {

// The UTF-8 form of a Windows-1252 text. Bytes 0x00..0x7F stay as they are, 0xA0..0xFF become
// U+00A0..U+00FF, 0x80..0x9F the characters of the Windows-1252 table (0x80 is the euro sign,
// 0x9F the capital Y with diaeresis). The five bytes that the table leaves free, 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D, become the control characters U+0081, U+008D, U+008F, U+0090 and U+009D,
// so every byte has a character and the conversion can be undone.
std::string Cp1252ToUtf8(std::string_view text);

// A Windows-1252 text as printable ASCII, for formats that hold nothing else (a FITS string):
// umlauts as ae, oe, ue (Ae, Oe, Ue), ß as ss, ° as deg, every other character outside
// 0x20..0x7E as "?".
std::string Cp1252ToAscii(std::string_view text);

// A file name as the file system gives it, normally UTF-8, as a Windows-1252 text for showing.
// Each well-formed UTF-8 sequence (shortest form, no surrogates, at most U+10FFFF) whose
// character Windows-1252 holds becomes that byte (U+0081, U+008D, U+008F, U+0090 and U+009D
// included, as in Cp1252ToUtf8); a character that Windows-1252 lacks becomes "?". Each byte that
// does not belong to a well-formed sequence is taken as a Windows-1252 byte itself, so a name
// written in a single-byte code page keeps its bytes.
std::string FileNameToCp1252(std::string_view name);

// A file name as the file system gives it, as UTF-8 text for showing: each well-formed UTF-8
// sequence (as FileNameToCp1252 tells them) stays as it is, and each other byte becomes its
// Windows-1252 character, so a name written in a single-byte code page shows its letters.
std::string FileNameToUtf8(std::string_view name);

// Bytes, normally UTF-8 (a path as the file system names it, or Cp1252ToUtf8 of a text), made
// safe to print on a terminal: each well-formed UTF-8 sequence stays as it is, except the
// control characters: U+0000..U+001F and U+007F become \xNN, U+0080..U+009F \u0080..\u009F
// (terminals that honour them start device-control and command sequences with them). Each byte
// that belongs to no well-formed sequence becomes \xNN, and "\" becomes "\\", so that the text
// shows every byte and no escape can be mistaken for the characters themselves.
std::string TerminalText(std::string_view bytes);

// Data that a program prints (a table, a JSON document) made safe to show on a terminal: as
// TerminalText, but line feeds, carriage returns, tabs and "\" stay as they are, so that the
// data keeps its layout. Only for a terminal: data written to a file or a pipe stays exact.
std::string TerminalData(std::string_view bytes);

}  // namespace korimo::rtl
