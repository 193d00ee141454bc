/*
 * Turns a decoded OES header, the pixel range and the creation time into cards, which go out
 * through a TKeywordWriter. The standard keywords come from a table: each row's function picks its
 * value from a shared TKeywordSources, and one loop writes the card or collects the reason for its
 * absence. The raw keywords come from a second loop over kRawFields, which chooses integer, float,
 * remark text or hexadecimal by the field's kind and size. The HISTORY text says that the raw
 * fields follow, so the standard keywords have to be written first. Errors stay in the writer's
 * status; nothing here checks it.
 */
#include "export/fits_keywords.h"

#include <fitsio.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "korimolib/header_values.h"
#include "korimolib/raw_fields.h"
#include "rtl/cp1252.h"
#include "rtl/number_text.h"
#include "rtl/version.h"

namespace korimo::exporter {

namespace {

// Raw bytes per keyword of the Reserved field: 27 bytes are 54 hexadecimal digits.
constexpr std::size_t kReservedBytesPerKeyword = 27;

// What the standard keywords are made from.
struct TKeywordSources {
    // References, not copies: the decoded values and the range must outlive this struct, as they
    // do within WriteStandardKeywords.
    const THeaderValues& Values;
    const TValueRange& Range;
    int Bitpix;
    std::time_t Created;
};

using TKeywordValue = TDecoded<std::string>;

TKeywordValue Given(std::string text) {
    return {std::move(text), {}};
}

// A keyword left out without a word: it does not apply to this file.
TKeywordValue NotApplicable() {
    // With an empty Problem, this suits only rows whose Missing is null, such as BUNIT; with
    // Missing set, the COMMENT would end after the colon without a reason.
    return {std::nullopt, {}};
}

// The text of a decoded value, or why there is none.
template <typename T, typename F>
TKeywordValue TextOf(const TDecoded<T>& decoded, F text) {
    // The decoder's reason is passed on unchanged, since it becomes the end of the "No ...: "
    // COMMENT.
    if (!decoded.Value) return {std::nullopt, decoded.Problem};
    return Given(text(*decoded.Value));
}

// Eight decimals of a degree are steps of 0.000036 arcseconds.
std::string Degrees(double degrees) {
    return rtl::FixedTextHalfEven(degrees, 8);
}

// The time comes in as an argument and is broken down as UTC, so neither the clock nor the local
// time zone affects the text. Its 19 characters and the terminator fit the buffer.
std::string CreationDate(std::time_t created) {
    std::tm utc{};
    gmtime_r(&created, &utc);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &utc);
    return date;
}

// Chooses the writer's method: String puts the value in quotes, Number puts the text on the card
// as it is.
enum class TCard { String, Number };

// One row of the table. Value is a plain function pointer, so the lambdas below cannot capture
// anything and get all they need through TKeywordSources.
struct TStandardKeyword {
    const char* Keyword;
    TCard Card;
    TKeywordValue (*Value)(const TKeywordSources&);
    const char* Comment;
    // Where a value is not given, the COMMENT "No <Missing>: <why>" stands for it and the keywords
    // made from the same value: set on the first of them, null on the others.
    const char* Missing;
};

// In the order of the header. Each value in the unit and form of docs/export.md.
const TStandardKeyword kStandardKeywords[] = {
    {"BUNIT", TCard::String,
     [](const TKeywordSources& s) {
         return s.Bitpix != FLOAT_IMG ? Given("adu") : NotApplicable();
     },
     "pixel values are detector counts", nullptr},
    {"DATAMIN", TCard::Number, [](const TKeywordSources& s) { return s.Range.Min; },
     "smallest pixel value", "DATAMIN"},
    {"DATAMAX", TCard::Number, [](const TKeywordSources& s) { return s.Range.Max; },
     "largest pixel value", "DATAMAX"},
    {"ROWORDER", TCard::String, [](const TKeywordSources&) { return Given("BOTTOM-UP"); },
     "first row of the OES file is the top row here", nullptr},
    {"DATE-OBS", TCard::String,
     [](const TKeywordSources& s) {
         return TextOf(s.Values.Start, [](const TObservationStart& v) { return v.IsoText(); });
     },
     "start of exposure, camera system's clock", "DATE-OBS, MJD-OBS, JD"},
    {"MJD-OBS", TCard::Number,
     [](const TKeywordSources& s) {
         return TextOf(s.Values.Start, [](const TObservationStart& v) {
             // Eight decimals of a day are steps of 0.864 ms.
             return rtl::FixedTextHalfEven(static_cast<double>(v.Mjd()), 8);
         });
     },
     "Modified Julian Date of DATE-OBS", nullptr},
    {"JD", TCard::Number,
     [](const TKeywordSources& s) {
         return TextOf(s.Values.Start, [](const TObservationStart& v) {
             // The offset is a long double, so the sum is made in that precision and rounded to
             // double once. An MJD of 51544.5 gives 2451545.00000000.
             return rtl::FixedTextHalfEven(static_cast<double>(v.Mjd() + 2400000.5L), 8);
         });
     },
     "Julian Date of DATE-OBS", nullptr},
    {"EXPTIME", TCard::Number,
     [](const TKeywordSources& s) {
         // Number does not test for infinities and NaN as Float does, so a Value given here has to
         // be finite.
         return TextOf(s.Values.Exposure, [](float v) { return rtl::RoundTripText(v); });
     },
     "[s] exposure time (Integration)", "EXPTIME"},
    {"CCD-TEMP", TCard::Number,
     [](const TKeywordSources& s) {
         return TextOf(s.Values.Temperature, [](float v) { return rtl::RoundTripText(v); });
     },
     "[deg C] CCD temperature (Temperature)", "CCD-TEMP"},
    {"OBJCTRA", TCard::String,
     [](const TKeywordSources& s) {
         return TextOf(s.Values.RightAscension, [](const TAngle& v) { return v.Sexagesimal; });
     },
     "right ascension of the object (Rektas)", "OBJCTRA, RA"},
    {"OBJCTDEC", TCard::String,
     [](const TKeywordSources& s) {
         return TextOf(s.Values.Declination, [](const TAngle& v) { return v.Sexagesimal; });
     },
     "declination of the object (Deklin)", "OBJCTDEC, DEC"},
    {"RA", TCard::Number,
     [](const TKeywordSources& s) {
         return TextOf(s.Values.RightAscension, [](const TAngle& v) { return Degrees(v.Degrees); });
     },
     "[deg] right ascension (Rektas)", nullptr},
    {"DEC", TCard::Number,
     [](const TKeywordSources& s) {
         return TextOf(s.Values.Declination, [](const TAngle& v) { return Degrees(v.Degrees); });
     },
     "[deg] declination (Deklin)", nullptr},
    {"SITELAT", TCard::Number,
     [](const TKeywordSources& s) { return TextOf(s.Values.Latitude, Degrees); },
     "[deg] site latitude, north positive (Latitude)", "SITELAT"},
    {"SITELONG", TCard::Number,
     [](const TKeywordSources& s) {
         return TextOf(s.Values.Longitude,
                       [](const TSiteLongitude& v) { return Degrees(v.EastDegrees); });
     },
     "[deg] site longitude, east positive (Longitude)", "SITELONG"},
    {"SWCREATE", TCard::String,
     [](const TKeywordSources&) { return Given(std::string("Korimo ") + rtl::kKorimoVersion); },
     "software that wrote this", nullptr},
    {"DATE", TCard::String, [](const TKeywordSources& s) { return Given(CreationDate(s.Created)); },
     "file creation date (UTC)", nullptr},
};

// The COMMENT on the sign that the file's Longitude turned out to have.
std::string LongitudeNote(const TSiteLongitude& site) {
    // Describes the sign used in the file only; SITELONG itself is written from EastDegrees, east
    // positive in either case.
    return std::string("SITELONG: Longitude is stored ") +
           (site.StoredWestPositive ? "west" : "east") +
           " positive: the local sidereal time of DATE-OBS (as UT) at the site differs from "
           "StarTime by " +
           rtl::FixedTextHalfEven(site.Difference, 1) + " s" +
           (site.BothSignsAgree ? " (both signs agree; the closer was taken)" : "");
}

}  // namespace

// The cards come in a fixed order: the table's keywords, the HISTORY, the note on the longitude,
// then the reasons for missing values.
void WriteStandardKeywords(TKeywordWriter& keys, const TOESHeader& header, const TValueRange& range,
                           int bitpix, std::time_t created) {
    const THeaderValues values = DecodeHeader(header);
    const TKeywordSources sources{values, range, bitpix, created};
    std::vector<std::string> missing;
    for (const TStandardKeyword& keyword : kStandardKeywords) {
        const TKeywordValue value = keyword.Value(sources);
        if (!value.Value) {
            if (keyword.Missing != nullptr) {
                // Without a Start, DATE-OBS adds one line naming all three date keywords, and the
                // MJD-OBS and JD rows add none. Comment breaks lines at 72 characters: "No
                // DATAMIN: " takes 12, so a reason of up to 60 keeps to the single card that
                // TValueRange promises.
                missing.push_back(std::string("No ") + keyword.Missing + ": " + value.Problem);
            }
        } else if (keyword.Card == TCard::String) {
            keys.String(keyword.Keyword, *value.Value, keyword.Comment);
        } else {
            keys.Number(keyword.Keyword, *value.Value, keyword.Comment);
        }
    }
    // The sentences are split by hand into pieces of at most 72 characters, the text columns of a
    // card, because History does not break between words as Comment does.
    keys.History("Converted from an OES file by Korimo. Rows are stored in reverse order");
    keys.History("(ROWORDER): the first row of the OES file is the last row of this image.");
    keys.History("Every OES header field follows as keyword OESxxxxx; the 512 header bytes");
    keys.History("are kept verbatim in the IMAGE extension OESHEAD.");
    // Without a longitude there is no sign to explain; the SITELONG row has then put its reason
    // into missing.
    if (values.Longitude.Value) keys.Comment(LongitudeNote(*values.Longitude.Value));
    for (const auto& line : missing) keys.Comment(line);
}

void WriteRawKeywords(TKeywordWriter& keys, const TOESHeader& header) {
    for (const TRawField& field : kRawFields) {
        // The range includes its last byte: offset 10 and size 80 give "bytes 10..89".
        const std::string place = field.Size == 4
                                      ? "at byte " + std::to_string(field.Offset)
                                      : "bytes " + std::to_string(field.Offset) + ".." +
                                            std::to_string(field.Offset + field.Size - 1);
        switch (field.Kind) {
            case TFieldKind::Int32:
                keys.Integer(field.Keyword, Int32Field(header, field),
                             std::string(field.Name) + ", int32 " + place);
                break;
            case TFieldKind::Float32:
                // The place is passed separately because Float replaces it with the bits when the
                // value is not finite.
                keys.Float(field.Keyword, Float32Field(header, field), field.Name, place);
                break;
            case TFieldKind::Bytes:
                // Size alone tells a remark line from other bytes, so a new Bytes field of exactly
                // kRemarkLength would be written as text and numbered as a line of Bem.
                if (field.Size == kRemarkLength) {
                    const int line = static_cast<int>((field.Offset - offsetof(TOESHeader, Bem)) /
                                                      kRemarkLength);
                    // String needs printable ASCII, hence the conversion.
                    keys.String(field.Keyword, rtl::Cp1252ToAscii(RemarkText(header, line)),
                                "Bem(" + std::to_string(line + 1) + ") as ASCII, " + place);
                } else {
                    const std::uint8_t* bytes = FieldBytes(header, field);
                    // Numbered from 1: a field of 60 bytes would give three keywords with 27, 27
                    // and 6 bytes. The 54 digits stay below the 68 characters of one card, so none
                    // continues. Name and number together must fit the 8 characters of a FITS
                    // keyword.
                    for (std::size_t at = 0, n = 1; at < field.Size;
                         at += kReservedBytesPerKeyword, ++n) {
                        const std::size_t count =
                            std::min(kReservedBytesPerKeyword, field.Size - at);
                        keys.String((field.Keyword + std::to_string(n)).c_str(),
                                    rtl::HexText(bytes + at, count),
                                    std::string(field.Name) + ", " +
                                        std::to_string(field.Offset + at) + ".." +
                                        std::to_string(field.Offset + at + count - 1));
                    }
                }
                break;
        }
    }
}

// The 16 zeros are as long as an encoded checksum, so the real one can replace them without moving
// a card. It covers the whole HDU, these two cards included, and so can be computed only when
// every other card is final. DATASUM is a decimal number held in a string, as the convention
// wants.
void WriteChecksumKeywords(TKeywordWriter& keys, std::uint32_t dataSum) {
    keys.String("CHECKSUM", "0000000000000000", "HDU checksum");
    keys.String("DATASUM", std::to_string(dataSum), "data unit checksum");
}

}  // namespace korimo::exporter
