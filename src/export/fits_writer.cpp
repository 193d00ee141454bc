#include "export/fits_writer.h"

#include <fitsio.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "export/atomic_file.h"
#include "export/export_errors.h"
#include "export/header_fields.h"
#include "export/header_values.h"
#include "export/number_texts.h"
#include "export/oes_input.h"
#include "korimodef/korimodef.h"

namespace korimo::exporter {

namespace {

constexpr std::size_t kFitsBlock = 2880;
// Bytes of a remark string that fit one keyword; longer ones continue on CONTINUE cards.
constexpr std::size_t kFitsStringLength = 68;
// Characters of a COMMENT card's text.
constexpr std::size_t kCommentLength = 72;
// Raw bytes per keyword of the Reserved field: 27 bytes are 54 hexadecimal digits.
constexpr std::size_t kReservedBytesPerKeyword = 27;

std::size_t Blocks(std::size_t bytes) {
    return (bytes + kFitsBlock - 1) / kFitsBlock * kFitsBlock;
}

// A FITS file held by cfitsio in memory that grows with realloc. The memory outlives the file:
// Finish hands it over.
class TMemoryFits {
public:
    explicit TMemoryFits(std::size_t initialSize) {
        size_ = std::max(initialSize, kFitsBlock);
        buffer_ = std::malloc(size_);
        if (buffer_ == nullptr) throw std::bad_alloc();
        fits_create_memfile(&file_, &buffer_, &size_, 16 * kFitsBlock, std::realloc, &status_);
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

    // Closes the file and hands over its bytes: everything up to the end of the current (last)
    // HDU's data.
    TFitsBytes Finish() {
        LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
        fits_flush_file(file_, &status_);
        fits_get_hduaddrll(file_, &headStart, &dataStart, &dataEnd, &status_);
        Check("fits_get_hduaddrll");
        fits_close_file(file_, &status_);
        file_ = nullptr;
        Check("fits_close_file");
        TFitsBytes bytes;
        bytes.Data.reset(static_cast<std::uint8_t*>(std::exchange(buffer_, nullptr)));
        bytes.Size = static_cast<std::size_t>(dataEnd);
        return bytes;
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
    // A float, or an undefined value when it is not finite (FITS numbers are finite).
    void Float(const char* keyword, float value, const std::string& comment) {
        if (std::isfinite(value)) {
            Number(keyword, RoundTripText(value), comment);
        } else {
            fits_write_key_null(file_, keyword, (comment + ": " + NonFiniteText(value)).c_str(),
                                status_);
        }
    }
    // A printable ASCII string; longer than one card's room, it continues on CONTINUE cards.
    void String(const char* keyword, const std::string& value, const std::string& comment) {
        if (value.size() > kFitsStringLength) {
            fits_write_key_longstr(file_, keyword, value.c_str(), comment.c_str(), status_);
        } else {
            fits_write_key_str(file_, keyword, value.c_str(), comment.c_str(), status_);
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

    static std::string NonFiniteText(float value) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        std::uint8_t big[4] = {
            static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
        const char* name = std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
        return std::string(name) + ", bits 0x" + HexText(big, 4);
    }

private:
    fitsfile* file_;
    int* status_;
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

int DatatypeOf(int bitpix) {
    switch (bitpix) {
        case BYTE_IMG:
            return TBYTE;
        case SHORT_IMG:
            return TSHORT;
        default:
            return TFLOAT;
    }
}

// The smallest and largest pixel value, as FITS text; none when the image holds no value that
// is a number, or when the extreme is an infinity, which no FITS number can hold.
struct TValueRange {
    std::optional<std::string> Min, Max;
    std::string Problem;
};

template <typename T>
TValueRange IntegerRange(const std::uint8_t* pixels, std::size_t count) {
    T lo = std::numeric_limits<T>::max();
    T hi = std::numeric_limits<T>::min();
    for (std::size_t i = 0; i < count; ++i) {
        T v;
        std::memcpy(&v, pixels + i * sizeof v, sizeof v);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {std::to_string(lo), std::to_string(hi), {}};
}

TValueRange FloatRange(const std::uint8_t* pixels, std::size_t count) {
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        float v;
        std::memcpy(&v, pixels + i * sizeof v, sizeof v);
        if (std::isnan(v)) continue;  // NaN is an undefined pixel in FITS
        any = true;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    TValueRange range;
    if (!any) {
        range.Problem = "every pixel is NaN";
        return range;
    }
    if (std::isfinite(lo)) range.Min = RoundTripText(lo);
    if (std::isfinite(hi)) range.Max = RoundTripText(hi);
    if (!range.Min || !range.Max) range.Problem = "the pixels hold an infinity";
    return range;
}

TValueRange ValueRange(int bitpix, const std::uint8_t* pixels, std::size_t count) {
    if (count == 0) return {std::nullopt, std::nullopt, "the image has no pixels"};
    switch (bitpix) {
        case BYTE_IMG:
            return IntegerRange<std::uint8_t>(pixels, count);
        case SHORT_IMG:
            return IntegerRange<std::int16_t>(pixels, count);
        default:
            return FloatRange(pixels, count);
    }
}

// The keywords that say what the header means, where the meaning is certain; for each value
// that is not there a COMMENT says why.
void WriteStandardKeywords(TKeywords& keys, const TOESHeader& header, const TValueRange& range,
                           int bitpix, std::time_t created) {
    const THeaderValues values = DecodeHeader(header);
    std::vector<std::string> missing;

    if (bitpix != FLOAT_IMG) keys.String("BUNIT", "adu", "pixel values are detector counts");
    if (range.Min) keys.Number("DATAMIN", *range.Min, "smallest pixel value");
    if (range.Max) keys.Number("DATAMAX", *range.Max, "largest pixel value");
    if (!range.Problem.empty()) {
        missing.push_back(
            (range.Min || range.Max ? "No DATAMIN or DATAMAX: " : "No DATAMIN, DATAMAX: ") +
            range.Problem);
    }
    keys.String("ROWORDER", "BOTTOM-UP", "first row of the OES file is the top row here");

    if (const auto& start = values.Start.Value) {
        keys.String("DATE-OBS", start->IsoText(), "start of exposure, camera system's clock");
        const long double mjd = start->Mjd();
        keys.Number("MJD-OBS", FixedText(static_cast<double>(mjd), 8),
                    "Modified Julian Date of DATE-OBS");
        keys.Number("JD", FixedText(static_cast<double>(mjd + 2400000.5L), 8),
                    "Julian Date of DATE-OBS");
    } else {
        missing.push_back("No DATE-OBS, MJD-OBS, JD: " + values.Start.Problem);
    }

    if (values.Exposure.Value) {
        keys.Number("EXPTIME", RoundTripText(*values.Exposure.Value),
                    "[s] exposure time (Integration)");
    } else {
        missing.push_back("No EXPTIME: " + values.Exposure.Problem);
    }
    if (values.Temperature.Value) {
        keys.Number("CCD-TEMP", RoundTripText(*values.Temperature.Value),
                    "[deg C] CCD temperature (Temperature)");
    } else {
        missing.push_back("No CCD-TEMP: " + values.Temperature.Problem);
    }

    const auto& ra = values.RightAscension.Value;
    const auto& dec = values.Declination.Value;
    if (ra) keys.String("OBJCTRA", ra->Sexagesimal, "right ascension of the object (Rektas)");
    if (dec) keys.String("OBJCTDEC", dec->Sexagesimal, "declination of the object (Deklin)");
    if (ra) keys.Number("RA", FixedText(ra->Degrees, 8), "[deg] right ascension (Rektas)");
    if (dec) keys.Number("DEC", FixedText(dec->Degrees, 8), "[deg] declination (Deklin)");
    if (!ra) missing.push_back("No OBJCTRA, RA: " + values.RightAscension.Problem);
    if (!dec) missing.push_back("No OBJCTDEC, DEC: " + values.Declination.Problem);

    if (values.Latitude.Value) {
        keys.Number("SITELAT", FixedText(*values.Latitude.Value, 8),
                    "[deg] site latitude, north positive (Latitude)");
    } else {
        missing.push_back("No SITELAT: " + values.Latitude.Problem);
    }
    std::string longitudeNote;
    if (const auto& site = values.Longitude.Value) {
        keys.Number("SITELONG", FixedText(site->EastDegrees, 8),
                    "[deg] site longitude, east positive (Longitude)");
        longitudeNote = std::string("SITELONG: Longitude is stored ") +
                        (site->StoredWestPositive ? "west" : "east") +
                        " positive: the local sidereal time of DATE-OBS (as UT) at the site "
                        "differs from StarTime by " +
                        FixedText(site->Difference, 1) + " s" +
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
    for (const THeaderField& field : kHeaderFields) {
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
                keys.Float(field.Keyword, Float32Field(header, field),
                           std::string(field.Name) + ", float32 " + place);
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
                                    HexText(bytes + at, count),
                                    std::string(field.Name) + ", " +
                                        std::to_string(field.Offset + at) + ".." +
                                        std::to_string(field.Offset + at + count - 1));
                    }
                }
                break;
        }
    }
}

// CHECKSUM and DATASUM of the current HDU, with fixed comments (cfitsio's own routine would date
// them, and the same input should give the same file).
void ReserveChecksums(TKeywords& keys) {
    keys.String("CHECKSUM", "0000000000000000", "HDU checksum");
    keys.String("DATASUM", "0", "data unit checksum");
}

void WriteChecksums(TMemoryFits& fits) {
    unsigned long dataSum = 0;
    unsigned long hduSum = 0;
    fits_get_chksum(fits.File(), &dataSum, &hduSum, fits.Status());
    fits_modify_key_str(fits.File(), "DATASUM", std::to_string(dataSum).c_str(), "&",
                        fits.Status());
    // DATASUM is now right, so cfitsio's routine only fills in CHECKSUM, keeping its comment.
    fits_write_chksum(fits.File(), fits.Status());
    fits.Check("checksums");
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

TFitsBytes BuildFits(const TOESHeader& header, const std::uint8_t* pixels, std::time_t created) {
    const TImageSize size = ImageSizeOf(header);
    const int bitpix = BitpixOf(header.Typ);
    const auto count = static_cast<std::size_t>(size.Columns) * static_cast<std::size_t>(size.Rows);
    const TValueRange range = ValueRange(bitpix, pixels, count);

    TMemoryFits fits(Blocks(size.Bytes()) + 12 * kFitsBlock);
    TKeywords keys(fits);

    long axes[2] = {size.Columns, size.Rows};
    fits_create_img(fits.File(), bitpix, 2, axes, fits.Status());
    WriteStandardKeywords(keys, header, range, bitpix, created);
    WriteRawKeywords(keys, header);
    ReserveChecksums(keys);
    fits.Check("primary header");

    // Row k of the FITS image, counted from the bottom, is row Rows - 1 - k of the OES file.
    const int datatype = DatatypeOf(bitpix);
    for (std::int32_t k = 0; k < size.Rows; ++k) {
        const std::uint8_t* row =
            pixels + static_cast<std::size_t>(size.Rows - 1 - k) * size.RowBytes();
        fits_write_img(fits.File(), datatype,
                       1 + static_cast<LONGLONG>(k) * static_cast<LONGLONG>(size.Columns),
                       size.Columns, const_cast<std::uint8_t*>(row), fits.Status());
    }
    fits.Check("pixels");
    WriteChecksums(fits);

    long headerAxes[1] = {static_cast<long>(kOESHeaderSize)};
    fits_create_img(fits.File(), BYTE_IMG, 1, headerAxes, fits.Status());
    keys.String("EXTNAME", "OESHEAD", "the OES header, 512 bytes verbatim");
    ReserveChecksums(keys);
    fits_write_img(fits.File(), TBYTE, 1, kOESHeaderSize, const_cast<TOESHeader*>(&header),
                   fits.Status());
    fits.Check("header extension");
    WriteChecksums(fits);
    return fits.Finish();
}

void WriteFits(const std::string& inputPath, const std::string& outputPath, bool overwrite,
               std::time_t created) {
    if (!overwrite && PathExists(outputPath)) throw EOutputError(kMsgOutputExists);
    TOESHeader header;
    TPixelArea pixels;
    {
        rtl::TByteFile input;
        OpenOESFile(inputPath, input, header);
        pixels = ReadPixelArea(input, header);
    }
    const TFitsBytes fits = BuildFits(header, pixels.Bytes.get(), created);
    pixels = {};
    TAtomicFile output(outputPath);
    output.Open();
    output.Write(fits.Data.get(), fits.Size);
    output.Commit(overwrite);
}

}  // namespace korimo::exporter
