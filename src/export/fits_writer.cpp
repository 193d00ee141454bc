#include "export/fits_writer.h"

#include <fitsio.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "export/atomic_file.h"
#include "export/export_errors.h"
#include "export/fits_checksum.h"
#include "export/fits_pixels.h"
#include "export/oes_input.h"
#include "korimodef/korimodef.h"
#include "korimolib/header_values.h"
#include "korimolib/raw_fields.h"
#include "rtl/number_text.h"
#include "rtl/system_errors.h"

namespace korimo::exporter {

namespace {

constexpr std::size_t kFitsBlock = 2880;
constexpr std::size_t kCardLength = 80;
// Characters of a string, its apostrophes doubled, between the quotes of one card (columns 12 to
// 79); a longer string continues on CONTINUE cards.
constexpr std::size_t kFitsStringLength = 68;
// Characters of a COMMENT card's text.
constexpr std::size_t kCommentLength = 72;
// Raw bytes per keyword of the Reserved field: 27 bytes are 54 hexadecimal digits.
constexpr std::size_t kReservedBytesPerKeyword = 27;
// The pixels pass through buffers of about this size, whole rows at a time.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;

std::size_t Blocks(std::size_t bytes) {
    return (bytes + kFitsBlock - 1) / kFitsBlock * kFitsBlock;
}

// A string as it stands between the quotes of a card: each apostrophe doubled.
std::string QuotedText(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted;
}

// The pieces of a string too long for one card, by the long string convention: each piece, its
// apostrophes doubled, fills at most one card's 68 characters, every piece but the last ends in
// the '&' that says "continued", and no doubled apostrophe is split between two cards.
std::vector<std::string> LongStringPieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::string rest = QuotedText(text);
    while (rest.size() > kFitsStringLength) {
        // Room for the '&'; an apostrophe pair that does not fit goes to the next piece. The
        // text before the cut holds whole pairs when an even number of apostrophes ends it.
        std::size_t cut = kFitsStringLength - 1;
        std::size_t quotes = 0;
        while (quotes < cut && rest[cut - 1 - quotes] == '\'') ++quotes;
        if (quotes % 2 == 1) --cut;
        pieces.push_back(rest.substr(0, cut) + '&');
        rest.erase(0, cut);
    }
    pieces.push_back(std::move(rest));
    return pieces;
}

// A FITS file held by cfitsio in memory that grows with realloc; for the headers.
class TMemoryFits {
public:
    TMemoryFits() {
        size_ = 8 * kFitsBlock;
        buffer_ = std::malloc(size_);
        if (buffer_ == nullptr) throw std::bad_alloc();
        fits_create_memfile(&file_, &buffer_, &size_, 8 * kFitsBlock, std::realloc, &status_);
        Check("fits_create_memfile");
    }
    ~TMemoryFits() {
        if (file_ != nullptr) {
            int ignored = 0;
            fits_close_file(file_, &ignored);
        }
        std::free(buffer_);
    }
    TMemoryFits(const TMemoryFits&) = delete;
    TMemoryFits& operator=(const TMemoryFits&) = delete;

    fitsfile* File() { return file_; }
    int* Status() { return &status_; }

    // Raises EOutputError when a cfitsio call since the last check failed.
    void Check(const char* what) const {
        if (status_ == 0) return;
        char text[FLEN_STATUS] = {};
        fits_get_errstatus(status_, text);
        throw EOutputError(std::string("FITS (") + what + "): " + text);
    }

    // The current header as it stands in a file: its cards of 80 characters, END, and blanks to
    // the end of the block. Read card by card, so that cfitsio does not lay out the data unit
    // (which for a large image would take memory in proportion to it).
    std::vector<std::uint8_t> HeaderBytes() {
        int cards = 0;
        int room = 0;
        fits_get_hdrspace(file_, &cards, &room, &status_);
        std::string text;
        char card[FLEN_CARD] = {};
        for (int i = 1; i <= cards; ++i) {
            fits_read_record(file_, i, card, &status_);
            text += card;
            text.resize(static_cast<std::size_t>(i) * kCardLength, ' ');
        }
        Check("fits_read_record");
        text += "END";
        text.resize(Blocks(text.size()), ' ');
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }

    // The current HDU, header and data, as written so far; for small HDUs.
    std::vector<std::uint8_t> HduBytes() {
        fits_set_hdustruc(file_, &status_);
        fits_flush_buffer(file_, 0, &status_);
        LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
        fits_get_hduaddrll(file_, &headStart, &dataStart, &dataEnd, &status_);
        Check("fits_get_hduaddrll");
        const auto* bytes = static_cast<const std::uint8_t*>(buffer_);
        return std::vector<std::uint8_t>(bytes + headStart, bytes + dataEnd);
    }

private:
    fitsfile* file_ = nullptr;
    void* buffer_ = nullptr;
    std::size_t size_ = 0;
    int status_ = 0;
};

// Keyword writers. cfitsio keeps the first error in status and does nothing after it.
class TKeywords {
public:
    explicit TKeywords(TMemoryFits& fits) : file_(fits.File()), status_(fits.Status()) {}

    // A value that is already FITS text: a number.
    void Number(const char* keyword, const std::string& value, const std::string& comment) {
        char card[FLEN_CARD] = {};
        std::string text = value;
        fits_make_key(keyword, text.data(), comment.c_str(), card, status_);
        fits_write_record(file_, card, status_);
    }
    void Integer(const char* keyword, std::int64_t value, const std::string& comment) {
        fits_write_key_lng(file_, keyword, value, comment.c_str(), status_);
    }
    // A float; one that is not finite, which no FITS number can be, as the string 'NaN',
    // 'Infinity' or '-Infinity', with its bits in the comment (in place of its offset, for room).
    void Float(const char* keyword, float value, const std::string& name,
               const std::string& place) {
        if (std::isfinite(value)) {
            Number(keyword, rtl::RoundTripText(value), name + ", float32 " + place);
            return;
        }
        String(keyword, std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity"),
               name + ", float32 bits 0x" + rtl::BitsText(value));
    }
    // A printable ASCII string, without its trailing blanks, which FITS strings do not keep.
    // One that does not fit one card, its apostrophes doubled, continues on CONTINUE cards, the
    // comment on the first of them with room for it (readers join the comments of the cards).
    // These cards are made here: fits_write_key_longstr pads a piece shorter than 8 characters
    // with blanks and puts its '&' in the padding, which adds blanks to the text.
    void String(const char* keyword, const std::string& value, const std::string& comment) {
        const std::string text = value.substr(0, value.find_last_not_of(' ') + 1);
        if (QuotedText(text).size() <= kFitsStringLength) {
            fits_write_key_str(file_, keyword, text.c_str(), comment.c_str(), status_);
            return;
        }
        // The first long string announces the convention (keyword LONGSTRN).
        if (!longStrings_) fits_write_key_longwarn(file_, status_);
        longStrings_ = true;
        const std::vector<std::string> pieces = LongStringPieces(text);
        // Room on a card: 80 columns, 10 before the value, the quotes, " / " and the comment.
        std::size_t commented = pieces.size() - 1;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (10 + pieces[i].size() + 2 + 3 + comment.size() <= kCardLength) {
                commented = i;
                break;
            }
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            char card[FLEN_CARD] = {};
            std::string quoted = "'" + pieces[i] + "'";
            fits_make_key(i == 0 ? keyword : "CONTINUE", quoted.data(),
                          i == commented ? comment.c_str() : "", card, status_);
            // A CONTINUE card has no value indicator "= ".
            if (i > 0) std::memcpy(card, "CONTINUE  ", 10);
            fits_write_record(file_, card, status_);
        }
    }
    // A COMMENT, broken between words into cards of at most 72 characters.
    void Comment(const std::string& text) {
        std::string line;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            const std::string word = text.substr(at, end - at);
            if (!line.empty() && line.size() + 1 + word.size() > kCommentLength) {
                fits_write_comment(file_, line.c_str(), status_);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            at = end + 1;
        }
        if (!line.empty()) fits_write_comment(file_, line.c_str(), status_);
    }
    void History(const std::string& text) { fits_write_history(file_, text.c_str(), status_); }

private:
    fitsfile* file_;
    int* status_;
    bool longStrings_ = false;
};

int BitpixOf(std::int32_t typ) {
    switch (typ) {
        case 4:
            return BYTE_IMG;
        case 9:
            return SHORT_IMG;
        default:
            return FLOAT_IMG;
    }
}

// The smallest and largest pixel value as FITS text, each or the reason why there is none: no
// pixels, no pixel that is a number, or an extreme that is an infinity, which no FITS number can
// hold. Either way each takes one card (the keyword or a COMMENT), so the header's size does not
// depend on the pixels.
struct TValueRange {
    TDecoded<std::string> Min, Max;
};

// The keywords that say what the header means, where the meaning is certain; for each value
// that is not there a COMMENT says why.
void WriteStandardKeywords(TKeywords& keys, const TOESHeader& header, const TValueRange& range,
                           int bitpix, std::time_t created) {
    const THeaderValues values = DecodeHeader(header);
    std::vector<std::string> missing;

    if (bitpix != FLOAT_IMG) keys.String("BUNIT", "adu", "pixel values are detector counts");
    if (range.Min.Value) {
        keys.Number("DATAMIN", *range.Min.Value, "smallest pixel value");
    } else {
        missing.push_back("No DATAMIN: " + range.Min.Problem);
    }
    if (range.Max.Value) {
        keys.Number("DATAMAX", *range.Max.Value, "largest pixel value");
    } else {
        missing.push_back("No DATAMAX: " + range.Max.Problem);
    }
    keys.String("ROWORDER", "BOTTOM-UP", "first row of the OES file is the top row here");

    if (const auto& start = values.Start.Value) {
        keys.String("DATE-OBS", start->IsoText(), "start of exposure, camera system's clock");
        const long double mjd = start->Mjd();
        keys.Number("MJD-OBS", rtl::FixedTextHalfEven(static_cast<double>(mjd), 8),
                    "Modified Julian Date of DATE-OBS");
        keys.Number("JD", rtl::FixedTextHalfEven(static_cast<double>(mjd + 2400000.5L), 8),
                    "Julian Date of DATE-OBS");
    } else {
        missing.push_back("No DATE-OBS, MJD-OBS, JD: " + values.Start.Problem);
    }

    if (values.Exposure.Value) {
        keys.Number("EXPTIME", rtl::RoundTripText(*values.Exposure.Value),
                    "[s] exposure time (Integration)");
    } else {
        missing.push_back("No EXPTIME: " + values.Exposure.Problem);
    }
    if (values.Temperature.Value) {
        keys.Number("CCD-TEMP", rtl::RoundTripText(*values.Temperature.Value),
                    "[deg C] CCD temperature (Temperature)");
    } else {
        missing.push_back("No CCD-TEMP: " + values.Temperature.Problem);
    }

    const auto& ra = values.RightAscension.Value;
    const auto& dec = values.Declination.Value;
    if (ra) keys.String("OBJCTRA", ra->Sexagesimal, "right ascension of the object (Rektas)");
    if (dec) keys.String("OBJCTDEC", dec->Sexagesimal, "declination of the object (Deklin)");
    if (ra)
        keys.Number("RA", rtl::FixedTextHalfEven(ra->Degrees, 8), "[deg] right ascension (Rektas)");
    if (dec)
        keys.Number("DEC", rtl::FixedTextHalfEven(dec->Degrees, 8), "[deg] declination (Deklin)");
    if (!ra) missing.push_back("No OBJCTRA, RA: " + values.RightAscension.Problem);
    if (!dec) missing.push_back("No OBJCTDEC, DEC: " + values.Declination.Problem);

    if (values.Latitude.Value) {
        keys.Number("SITELAT", rtl::FixedTextHalfEven(*values.Latitude.Value, 8),
                    "[deg] site latitude, north positive (Latitude)");
    } else {
        missing.push_back("No SITELAT: " + values.Latitude.Problem);
    }
    std::string longitudeNote;
    if (const auto& site = values.Longitude.Value) {
        keys.Number("SITELONG", rtl::FixedTextHalfEven(site->EastDegrees, 8),
                    "[deg] site longitude, east positive (Longitude)");
        longitudeNote = std::string("SITELONG: Longitude is stored ") +
                        (site->StoredWestPositive ? "west" : "east") +
                        " positive: the local sidereal time of DATE-OBS (as UT) at the site "
                        "differs from StarTime by " +
                        rtl::FixedTextHalfEven(site->Difference, 1) + " s" +
                        (site->BothSignsAgree ? " (both signs agree; the closer was taken)" : "");
    } else {
        missing.push_back("No SITELONG: " + values.Longitude.Problem);
    }

    keys.String("SWCREATE", std::string("Korimo ") + ProgramVersion, "software that wrote this");
    std::tm utc{};
    gmtime_r(&created, &utc);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &utc);
    keys.String("DATE", date, "file creation date (UTC)");

    keys.History("Converted from an OES file by Korimo. Rows are stored in reverse order");
    keys.History("(ROWORDER): the first row of the OES file is the last row of this image.");
    keys.History("Every OES header field follows as keyword OESxxxxx; the 512 header bytes");
    keys.History("are kept verbatim in the IMAGE extension OESHEAD.");
    if (!longitudeNote.empty()) keys.Comment(longitudeNote);
    for (const auto& line : missing) keys.Comment(line);
}

// Every header field as a keyword of its own, in header order.
void WriteRawKeywords(TKeywords& keys, const TOESHeader& header) {
    for (const TRawField& field : kRawFields) {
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
                keys.Float(field.Keyword, Float32Field(header, field), field.Name, place);
                break;
            case TFieldKind::Bytes:
                if (field.Size == kRemarkLength) {
                    const int line = static_cast<int>((field.Offset - offsetof(TOESHeader, Bem)) /
                                                      kRemarkLength);
                    keys.String(field.Keyword, FitsAscii(RemarkText(header, line)),
                                "Bem(" + std::to_string(line + 1) + ") as ASCII, " + place);
                } else {
                    const std::uint8_t* bytes = FieldBytes(header, field);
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

// CHECKSUM and DATASUM are written with fixed comments (cfitsio's own routine would date them,
// and the same input is to give the same file).
void WriteChecksumKeywords(TKeywords& keys, std::uint32_t dataSum) {
    keys.String("CHECKSUM", "0000000000000000", "HDU checksum");
    keys.String("DATASUM", std::to_string(dataSum), "data unit checksum");
}

// The primary header, CHECKSUM computed for a data unit that sums to dataSum.
std::vector<std::uint8_t> PrimaryHeader(const TOESHeader& header, const TPixelAreaSize& size,
                                        int bitpix, const TValueRange& range, std::time_t created,
                                        std::uint32_t dataSum) {
    TMemoryFits fits;
    TKeywords keys(fits);
    long axes[2] = {size.Columns, size.Rows};
    fits_create_img(fits.File(), bitpix, 2, axes, fits.Status());
    WriteStandardKeywords(keys, header, range, bitpix, created);
    WriteRawKeywords(keys, header);
    WriteChecksumKeywords(keys, dataSum);
    TFitsChecksum sum;
    const std::vector<std::uint8_t> open = fits.HeaderBytes();
    sum.Add(open.data(), open.size());
    fits_modify_key_str(fits.File(), "CHECKSUM",
                        ChecksumText(TFitsChecksum::Combine(sum.Sum(), dataSum)).c_str(), "&",
                        fits.Status());
    std::vector<std::uint8_t> bytes = fits.HeaderBytes();
    // Without data the file closes without growing to the size the header announces.
    fits_update_key_lng(fits.File(), "NAXIS", 0, "&", fits.Status());
    fits.Check("primary header");
    return bytes;
}

// The IMAGE extension OESHEAD: the 512 header bytes verbatim, with its checksums.
std::vector<std::uint8_t> HeaderExtension(const TOESHeader& header) {
    TMemoryFits fits;
    TKeywords keys(fits);
    fits_create_img(fits.File(), BYTE_IMG, 0, nullptr, fits.Status());
    long axes[1] = {static_cast<long>(kOESHeaderSize)};
    fits_create_img(fits.File(), BYTE_IMG, 1, axes, fits.Status());
    keys.String("EXTNAME", "OESHEAD", "the OES header, 512 bytes verbatim");
    TFitsChecksum data;
    data.Add(reinterpret_cast<const std::uint8_t*>(&header), kOESHeaderSize);
    WriteChecksumKeywords(keys, data.Sum());
    fits_write_img(fits.File(), TBYTE, 1, kOESHeaderSize, const_cast<TOESHeader*>(&header),
                   fits.Status());
    // DATASUM is right, so cfitsio's routine only fills in CHECKSUM, keeping its comment.
    fits_write_chksum(fits.File(), fits.Status());
    fits.Check("header extension");
    return fits.HduBytes();
}

template <typename T>
TDecoded<std::string> Extreme(T v, bool empty, bool allNaN) {
    if (empty) return {std::nullopt, "the image has no pixels"};
    if (allNaN) return {std::nullopt, "every pixel is NaN"};  // NaN is an undefined pixel in FITS
    if constexpr (std::numeric_limits<T>::is_integer) {
        return {std::to_string(v), {}};
    } else {
        if (std::isfinite(v)) return {rtl::RoundTripText(v), {}};
        return {std::nullopt, std::string("a pixel is ") + (v < 0 ? "-" : "+") + "infinity"};
    }
}

template <typename T>
TValueRange RangeResult(T lo, T hi, bool empty) {
    const bool allNaN = !(lo <= hi);
    return {Extreme(lo, empty, allNaN), Extreme(hi, empty, allNaN)};
}

struct TDataUnit {
    std::uint32_t Sum = 0;  // DATASUM
    TValueRange Range;
};

// The data unit, in one pass over the pixel area: the rows last to first, in chunks of whole
// rows, each value big-endian; then the zero fill to a whole block. On the way, its checksum and
// the range of the values.
template <typename T>
TDataUnit WriteDataUnitOf(const TPixelAreaSize& size, const TPixelReader& read,
                          const TFitsSink& sink) {
    TFitsRows<T> values;
    const std::size_t rowBytes = size.RowBytes();
    const auto rows = static_cast<std::size_t>(size.Rows);
    if (rowBytes > 0 && rows > 0) {
        const std::size_t chunkRows =
            std::min(rows, std::max<std::size_t>(1, kChunkBytes / rowBytes));
        std::vector<std::uint8_t> in(chunkRows * rowBytes);
        std::vector<std::uint8_t> out(chunkRows * rowBytes);
        for (std::size_t done = 0; done < rows;) {
            const std::size_t n = std::min(chunkRows, rows - done);
            read((rows - done - n) * rowBytes, in.data(), n * rowBytes);
            for (std::size_t r = 0; r < n; ++r) {
                values.Put(in.data() + (n - 1 - r) * rowBytes, out.data() + r * rowBytes,
                           static_cast<std::size_t>(size.Columns));
            }
            sink.Append(out.data(), n * rowBytes);
            done += n;
        }
    }
    const std::vector<std::uint8_t> fill(Blocks(size.Bytes()) - size.Bytes(), 0);
    if (!fill.empty()) sink.Append(fill.data(), fill.size());
    return {values.Sum(), RangeResult(values.Lo(), values.Hi(), size.Bytes() == 0)};
}

TDataUnit WriteDataUnit(int bitpix, const TPixelAreaSize& size, const TPixelReader& read,
                        const TFitsSink& sink) {
    switch (bitpix) {
        case BYTE_IMG:
            return WriteDataUnitOf<std::uint8_t>(size, read, sink);
        case SHORT_IMG:
            return WriteDataUnitOf<std::int16_t>(size, read, sink);
        default:
            return WriteDataUnitOf<float>(size, read, sink);
    }
}

}  // namespace

std::string FitsAscii(const std::string& cp1252) {
    std::string ascii;
    ascii.reserve(cp1252.size());
    for (const char c : cp1252) {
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
                ascii += c >= 0x20 && c <= 0x7E ? c : '?';
                break;
        }
    }
    return ascii;
}

void WriteFitsStream(const TOESHeader& header, const TPixelReader& read, const TFitsSink& sink,
                     std::time_t created) {
    if (created < 0 || created > kLatestCreationTime) {
        throw std::logic_error("WriteFitsStream: creation time outside 1970 to 9999");
    }
    const TPixelAreaSize size = PixelAreaSizeOf(header);
    const int bitpix = BitpixOf(header.Typ);
    // The pixels are read once: the data unit goes out behind room for the header, which is
    // written when the range and the checksum of the data are known. Its size does not depend on
    // them.
    const TValueRange unknown{{"0", {}}, {"0", {}}};
    const std::size_t headerSize = PrimaryHeader(header, size, bitpix, unknown, created, 0).size();
    const std::vector<std::uint8_t> room(headerSize, ' ');
    sink.Append(room.data(), room.size());
    const TDataUnit data = WriteDataUnit(bitpix, size, read, sink);
    const std::vector<std::uint8_t> primary =
        PrimaryHeader(header, size, bitpix, data.Range, created, data.Sum);
    if (primary.size() != headerSize) throw EOutputError("FITS: the header changed its size");
    sink.Overwrite(0, primary.data(), primary.size());
    const std::vector<std::uint8_t> extension = HeaderExtension(header);
    sink.Append(extension.data(), extension.size());
}

std::vector<std::uint8_t> BuildFits(const TOESHeader& header, const std::uint8_t* pixels,
                                    std::time_t created) {
    std::vector<std::uint8_t> bytes;
    const TPixelReader read = [&](std::size_t offset, void* buffer, std::size_t count) {
        std::memcpy(buffer, pixels + offset, count);
    };
    const TFitsSink sink{[&](const void* data, std::size_t count) {
                             const auto* from = static_cast<const std::uint8_t*>(data);
                             bytes.insert(bytes.end(), from, from + count);
                         },
                         [&](std::size_t offset, const void* data, std::size_t count) {
                             std::memcpy(bytes.data() + offset, data, count);
                         }};
    WriteFitsStream(header, read, sink, created);
    return bytes;
}

void WriteFits(const std::string& inputPath, const std::string& outputPath, bool overwrite,
               std::time_t created, TFolderSyncs* folders) {
    rtl::TByteFile input;
    TOESHeader header;
    OpenOESFile(inputPath, input, header);
    if (input.Size() <
        static_cast<std::int64_t>(kOESHeaderSize + PixelAreaSizeOf(header).Bytes())) {
        rtl::RaiseEndOfFile();
    }
    const TPixelReader read = [&](std::size_t offset, void* buffer, std::size_t count) {
        input.Seek(static_cast<std::int64_t>(kOESHeaderSize + offset));
        input.ReadBlock(buffer, count);
    };
    TAtomicFile output(outputPath);
    output.Open();
    const TFitsSink sink{
        [&](const void* data, std::size_t count) { output.Write(data, count); },
        [&](std::size_t offset, const void* data, std::size_t count) {
            if (::pwrite(output.Descriptor(), data, count, static_cast<off_t>(offset)) !=
                static_cast<ssize_t>(count)) {
                throw EOutputError(
                    rtl::SystemErrorMessage("Die Datei kann nicht geschrieben werden", errno));
            }
        }};
    WriteFitsStream(header, read, sink, created);
    output.Commit(overwrite, folders);
}

}  // namespace korimo::exporter
