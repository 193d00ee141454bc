// The FITS files of OES files, read back with cfitsio: the raw pixels bit for bit with the rows
// reversed, the keywords, the header extension, the checksums, and what is refused.
#include "export/fits_writer.h"

#include <fitsio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "export/export_errors.h"
#include "export/fits_checksum.h"
#include "oes_fixture.h"
#include "rtl/errors.h"

namespace {

using korimo::TOESHeader;
using korimo::exporter::BuildFits;
using korimo::testing::MakeHeader;

// Handing in a fixed time keeps the DATE card, and with it the header's checksum, the same in each
// run.
constexpr std::time_t kCreated = 1000000000;  // 2001-09-09T01:46:40

// A FITS file in memory, opened with cfitsio for reading.
class TFitsFile {
public:
    // cfitsio reads the buffer in place and keeps the addresses of data_ and size_, so bytes_ must
    // not be resized and the object must not move while the file is open. That is why copying is
    // deleted.
    explicit TFitsFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
        data_ = bytes_.data();
        size_ = bytes_.size();
        // Without a reallocation function cfitsio cannot grow the buffer, and the memory stays the
        // property of bytes_.
        fits_open_memfile(&file_, "korimo.fits", READONLY, &data_, &size_, 0, nullptr, &status_);
        // ASSERT_EQ returns from the function it stands in and does not compile in a constructor,
        // so a failed open is only recorded and file_ may stay null.
        EXPECT_EQ(status_, 0) << "cfitsio cannot open the file";
    }
    ~TFitsFile() {
        int ignored = 0;
        if (file_ != nullptr) fits_close_file(file_, &ignored);
    }
    TFitsFile(const TFitsFile&) = delete;
    TFitsFile& operator=(const TFitsFile&) = delete;

    fitsfile* File() { return file_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    // HDUs count from 1: the image is 1, the extension with the OES header is 2. A failed ASSERT
    // leaves only this method, and the calling test goes on.
    void MoveTo(int hdu) {
        int type = 0;
        // cfitsio functions do nothing when the status handed in already holds an error. A fresh
        // zero in each method keeps one missing keyword from spoiling the lookups after it.
        int status = 0;
        fits_movabs_hdu(file_, hdu, &type, &status);
        ASSERT_EQ(status, 0);
    }
    // The keyword's value text as in the card (strings with their quotes), or "" when missing.
    std::string Value(const char* keyword) {
        char value[FLEN_VALUE] = {};
        int status = 0;
        fits_read_keyword(file_, keyword, value, nullptr, &status);
        return status == 0 ? value : "";
    }
    // The string as a reader sees it: without quotes, doubled apostrophes made single, CONTINUE
    // cards joined. A missing keyword and an empty string give the same result; Has tells them
    // apart.
    std::string String(const char* keyword) {
        char* value = nullptr;
        int status = 0;
        fits_read_key_longstr(file_, keyword, &value, nullptr, &status);
        std::string text = status == 0 ? value : "";
        // cfitsio allocated the text, so cfitsio must free it; the copy in text was taken before.
        if (value != nullptr) fits_free_memory(value, &status);
        return text;
    }
    bool Has(const char* keyword) {
        char card[FLEN_CARD] = {};
        int status = 0;
        fits_read_card(file_, keyword, card, &status);
        return status == 0;
    }
    // The text of every COMMENT card, one after the other.
    std::string Comments() {
        int cards = 0, room = 0, status = 0;
        fits_get_hdrspace(file_, &cards, &room, &status);
        std::string text;
        char card[FLEN_CARD];
        // cfitsio numbers the cards from 1, so the last one is cards itself.
        for (int i = 1; i <= cards; ++i) {
            fits_read_record(file_, i, card, &status);
            // The eight characters compared include the blank after COMMENT, and the text begins
            // right behind them. A long comment spans several cards and so comes back as several
            // lines.
            if (std::strncmp(card, "COMMENT ", 8) == 0) text += std::string(card + 8) + "\n";
        }
        return text;
    }
    // The data unit of the current HDU as stored.
    std::vector<std::uint8_t> DataBytes(std::size_t count) {
        // The offsets count from the start of the file, and the file is bytes_, so the slice is
        // taken without any conversion by cfitsio. count must not exceed what is stored; nothing
        // here checks it.
        LONGLONG head = 0, data = 0, end = 0;
        int status = 0;
        fits_get_hduaddrll(file_, &head, &data, &end, &status);
        return {bytes_.begin() + data, bytes_.begin() + data + static_cast<LONGLONG>(count)};
    }
    // Both checksums of the current HDU are present and right.
    bool ChecksumsHold() {
        int dataOk = 0, hduOk = 0, status = 0;
        fits_verify_chksum(file_, &dataOk, &hduOk, &status);
        // cfitsio reports 1 for a right checksum, 0 for a missing keyword and -1 for a wrong sum,
        // so comparing with 1 demands presence too.
        return status == 0 && dataOk == 1 && hduOk == 1;
    }

private:
    std::vector<std::uint8_t> bytes_;
    // Members and not locals of the constructor, because cfitsio goes on using their addresses
    // until the file is closed.
    void* data_ = nullptr;
    std::size_t size_ = 0;
    fitsfile* file_ = nullptr;
    int status_ = 0;
};

// Takes bit patterns because a float literal cannot spell the payload of a NaN or a signalling
// NaN.
std::vector<std::uint8_t> FloatBits(const std::vector<std::uint32_t>& bits) {
    std::vector<float> values;
    for (const std::uint32_t b : bits) values.push_back(std::bit_cast<float>(b));
    return korimo::testing::BytesFloat(values);
}

// The pixel area with its rows in reverse order and each value big-endian.
std::vector<std::uint8_t> ExpectedData(const std::vector<std::uint8_t>& pixels, int columns,
                                       int rows, int bytesPerValue) {
    std::vector<std::uint8_t> data;
    const std::size_t rowBytes = static_cast<std::size_t>(columns * bytesPerValue);
    for (int r = rows - 1; r >= 0; --r) {
        for (int c = 0; c < columns; ++c) {
            // With 3 columns of 2 bytes a row has 6 bytes. The first value written is row 1,
            // column 0, at offset 6, and its bytes go out as pixels[7], pixels[6].
            const std::size_t at = r * rowBytes + static_cast<std::size_t>(c * bytesPerValue);
            for (int b = bytesPerValue - 1; b >= 0; --b) data.push_back(pixels[at + b]);
        }
    }
    return data;
}

TEST(FitsWriter, PixelsOfEachTypeStayRawWithTheRowsReversed) {
    struct TCase {
        const char* name;
        int typ;
        int bitpix;
        int bytesPerValue;
        std::vector<std::uint8_t> pixels;  // 3 columns, 2 rows
        std::string dataMin, dataMax;      // "" when missing
    };
    // The range leaves NaNs out: the Typ 32 case has -0.0, the smallest denormal and 1.5 left,
    // giving "-0.0" and "1.5". Infinities drop both keywords, even though the Typ 34 case also
    // holds finite values such as 0x3F800000, which is 1.0.
    const TCase cases[] = {
        {"Typ 4", 4, 8, 1, korimo::testing::Bytes8({0, 255, 7, 128, 1, 254}), "0", "255"},
        {"Typ 9", 9, 16, 2, korimo::testing::Bytes16({-32768, 32767, -1, 0, 1000, -5}), "-32768",
         "32767"},
        {"Typ 32, NaN payloads and signalling NaN kept", 32, -32, 4,
         FloatBits({0x7FC12345, 0x7F800001, 0xFFC00000, 0x80000000, 0x00000001, 0x3FC00000}),
         "-0.0", "1.5"},
        {"Typ 34, infinities", 34, -32, 4,
         FloatBits({0x7F800000, 0xFF800000, 0x7F7FFFFF, 0x3F800000, 0x00800000, 0xC0000000}), "",
         ""},
    };
    for (const TCase& c : cases) {
        const TOESHeader header = MakeHeader(3, 2, c.typ);
        TFitsFile fits(BuildFits(header, c.pixels.data(), kCreated));
        EXPECT_EQ(fits.Value("BITPIX"), std::to_string(c.bitpix)) << c.name;
        EXPECT_EQ(fits.Value("NAXIS1"), "3") << c.name;
        EXPECT_EQ(fits.Value("NAXIS2"), "2") << c.name;
        // With either keyword a reader would compute values from the stored ones; without them the
        // stored numbers are the pixels.
        EXPECT_FALSE(fits.Has("BZERO") || fits.Has("BSCALE")) << c.name;
        // Compared as bytes, since NaNs never compare equal as numbers and a changed payload would
        // go unnoticed.
        EXPECT_EQ(fits.DataBytes(c.pixels.size()), ExpectedData(c.pixels, 3, 2, c.bytesPerValue))
            << c.name;
        EXPECT_EQ(fits.Value("DATAMIN"), c.dataMin) << c.name;
        EXPECT_EQ(fits.Value("DATAMAX"), c.dataMax) << c.name;
        EXPECT_TRUE(fits.ChecksumsHold()) << c.name;

        // cfitsio's own reading gives the last row of the OES file first.
        std::vector<double> values(6);
        // Reading starts at pixel 1, cfitsio's first, and the null pointer for the null value
        // turns off its replacement of undefined pixels.
        int anyNull = 0, status = 0;
        fits_read_img(fits.File(), TDOUBLE, 1, 6, nullptr, values.data(), &anyNull, &status);
        ASSERT_EQ(status, 0) << c.name;
        // Only the integer types are compared as numbers; the float cases hold NaNs or infinities
        // and were checked byte for byte above.
        if (c.typ == 9) {
            EXPECT_EQ(values, (std::vector<double>{0, 1000, -5, -32768, 32767, -1})) << c.name;
        } else if (c.typ == 4) {
            EXPECT_EQ(values, (std::vector<double>{128, 1, 254, 0, 255, 7})) << c.name;
        }
    }
}

// The float that a keyword's number text gives when read as a double and rounded, as FITS
// readers do.
float ReadAsFloat(const std::string& text) {
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

// Rows wide enough for the packed loops, of an odd width so that a 16-bit row begins in the
// second half of a checksum word every other time.
TEST(FitsWriter, WideOddRowsKeepValuesRangeAndChecksums) {
    // 37 mod 4 is 1, so the five 8-bit rows begin at bytes 0, 1, 2, 3 and 0 of a checksum word.
    // 16-bit rows of 74 bytes alternate between bytes 0 and 2.
    constexpr int kColumns = 37;
    constexpr int kRows = 5;
    std::uint32_t random = 12345;
    // A generator with a fixed seed, wrapping modulo 2^32, so that a failure repeats exactly.
    // Callers take the top byte because the low bits of such a sequence have short periods; the
    // lowest merely alternates.
    const auto next = [&] { return random = random * 1664525u + 1013904223u; };
    for (const int typ : {4, 9, 32}) {
        const int bytesPerValue = typ == 4 ? 1 : (typ == 9 ? 2 : 4);
        std::vector<std::uint8_t> pixels(kColumns * kRows * bytesPerValue);
        for (auto& b : pixels) b = static_cast<std::uint8_t>(next() >> 24);
        // Byte i + 3 is the top byte of a little-endian float. The mask 0x3F clears the sign and
        // the highest exponent bit, so no exponent is all ones and the values lie from 0 to below
        // 2.
        if (typ == 32) {
            // Finite floats only, one NaN among them.
            for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i + 3] &= 0x3F;
            const float nan = std::nanf("");
            // Offset 40 is a multiple of 4, so the NaN replaces exactly one pixel, the one with
            // index 10.
            std::memcpy(pixels.data() + 40, &nan, 4);
        }
        // Starting from the opposite infinities lets the first value that is a number set both
        // ends.
        double lo = INFINITY, hi = -INFINITY;
        for (std::size_t i = 0; i < pixels.size(); i += bytesPerValue) {
            double v = 0;
            if (typ == 4) v = pixels[i];
            // The shift binds tighter than the or, and the cast restores the sign: bytes FB FF
            // give 0xFFFB, which is -5.
            if (typ == 9) v = static_cast<std::int16_t>(pixels[i] | pixels[i + 1] << 8);
            if (typ == 32) {
                float f;
                std::memcpy(&f, pixels.data() + i, 4);
                // The writer's range ignores NaNs, so the expected range must as well.
                if (std::isnan(f)) continue;
                v = f;
            }
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        TFitsFile fits(BuildFits(MakeHeader(kColumns, kRows, typ), pixels.data(), kCreated));
        EXPECT_EQ(fits.DataBytes(pixels.size()),
                  ExpectedData(pixels, kColumns, kRows, bytesPerValue))
            << typ;
        EXPECT_TRUE(fits.ChecksumsHold()) << typ;
        // Compared as floats and not as text, so that one check serves integer and real keywords;
        // each 8-bit and 16-bit value fits a float exactly.
        EXPECT_EQ(ReadAsFloat(fits.Value("DATAMIN")), static_cast<float>(lo)) << typ;
        EXPECT_EQ(ReadAsFloat(fits.Value("DATAMAX")), static_cast<float>(hi)) << typ;
    }
}

// The header alone, from a pass that writes no data, is the header of the whole file: the range
// and the checksum, also where rows do not fill whole checksum words.
TEST(FitsWriter, TheHeaderAloneIsTheFirstBytesOfTheFile) {
    struct TCase {
        const char* name;
        int typ;
        int columns, rows;
        std::vector<std::uint32_t> specials;  // float bits put at the start
    };
    // The sizes are chosen for their remainders and limits: 37 x 5 = 185 bytes end inside a
    // checksum word, and 1031 x 2 x 140 = 288680 bytes exceed 256 KiB, which is 262144. A change
    // of size can silently take a case off the path that its name describes.
    const TCase cases[] = {
        {"bytes, rows of 37 bytes", 4, 37, 5, {}},
        {"bytes, rows of whole words", 4, 8, 3, {}},
        {"16-bit, odd rows", 9, 37, 6, {}},
        {"16-bit, wide even rows", 9, 1030, 4, {}},
        {"16-bit, odd rows in more than one chunk of 256 KiB", 9, 1031, 140, {}},
        {"16-bit, even rows, chunks longer than a run of the sums", 9, 1024, 160, {}},
        {"float, a NaN and infinities", 32, 7, 3, {0x7FC00000, 0x7F800000, 0xFF800000}},
        {"float, every value NaN", 34, 2, 2, {0x7FC00000, 0x7FC00001, 0xFFC00000, 0x7FC00000}},
        {"one pixel", 9, 1, 1, {}},
        {"no pixels", 9, 0, 0, {}},
    };
    std::uint32_t random = 777;
    const auto next = [&] { return random = random * 1664525u + 1013904223u; };
    for (const TCase& c : cases) {
        const int bytesPerValue = c.typ == 4 ? 1 : (c.typ == 9 ? 2 : 4);
        std::vector<std::uint8_t> pixels(
            static_cast<std::size_t>(c.columns * c.rows * bytesPerValue));
        for (auto& b : pixels) b = static_cast<std::uint8_t>(next() >> 24);
        // The test of the width must stay inside the loop: with 185 bytes of Typ 4, i reaches 184,
        // and i + 3 would lie past the end.
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            if (bytesPerValue == 4) pixels[i + 3] &= 0x3F;  // finite floats
        }
        // Must come after the masking above, which would make the special values finite: infinity
        // 0x7F800000 would turn into 0x3F800000, which is 1.0.
        for (std::size_t i = 0; i < c.specials.size(); ++i) {
            std::memcpy(pixels.data() + 4 * i, &c.specials[i], 4);
        }
        const TOESHeader header = MakeHeader(c.columns, c.rows, c.typ);
        const std::vector<std::uint8_t> file = BuildFits(header, pixels.data(), kCreated);
        // Serves any slice of the pixel area on request, so the header can be built without
        // handing over the whole image at once.
        const korimo::exporter::TPixelReader read = [&](std::size_t offset, void* buffer,
                                                        std::size_t count) {
            std::memcpy(buffer, pixels.data() + offset, count);
        };
        const std::vector<std::uint8_t> alone =
            korimo::exporter::BuildFitsPrimaryHeader(header, read, kCreated);
        // An empty result would pass both checks below, since 0 is a multiple of 2880 and an empty
        // range equals anything.
        ASSERT_FALSE(alone.empty()) << c.name;
        // FITS files are made of blocks of 2880 bytes, and a header is padded to fill its last
        // one.
        EXPECT_EQ(alone.size() % 2880, 0u) << c.name;
        // This form of std::equal reads alone.size() bytes from file without checking its length,
        // so the whole file must be at least as long as the header alone.
        EXPECT_TRUE(std::equal(alone.begin(), alone.end(), file.begin())) << c.name;
    }
}

// The sum does not depend on how the bytes are handed over, and is the ones' complement sum of
// the big-endian words.
TEST(FitsChecksum, PiecesOfAnySizeGiveTheSumOfTheWords) {
    // 1001 is 4 x 250 + 1, so the last word has a single byte and is filled up with zeros on the
    // right.
    std::vector<std::uint8_t> bytes(1001);
    std::uint32_t random = 99;
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>((random = random * 1664525u + 1013904223u) >> 24);
    // Carries gather in the upper 32 bits; 251 words cannot overflow 64. The folding then adds
    // them back at the low end: 0x100000001 becomes 2.
    std::uint64_t plain = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Bytes past the end count as zero but still shift, so the lone last byte lands in the
            // top eight bits of its word.
            word = word << 8 | (i + k < bytes.size() ? bytes[i + k] : 0);
        }
        plain += word;
    }
    while (plain >> 32) plain = (plain & 0xFFFFFFFF) + (plain >> 32);
    // Pieces of 1, 3 and 5 bytes begin in turn at each of the four positions in a word; 1001 hands
    // over everything at once and gives the sum without any splitting.
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{3}, std::size_t{5}, std::size_t{1001}}) {
        korimo::exporter::TFitsChecksum sum;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            // The last piece may be shorter: in threes, 1001 bytes end with a piece of 2.
            sum.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
        }
        EXPECT_EQ(sum.Sum(), plain) << piece;
    }
}

TEST(FitsWriter, TheHeaderExtensionHoldsTheHeaderVerbatim) {
    TOESHeader header = MakeHeader(1, 1, 9);
    // Fills 108 bytes in the middle of the header with a pattern that is not zero, so that an
    // extension put together from the decoded fields, with these left out or zeroed, would differ.
    for (std::size_t i = 132; i < 240; ++i) reinterpret_cast<std::uint8_t*>(&header)[i] = 0xA5;
    // The first four bytes stand for no character in Windows-1252. Any detour through text would
    // lose them, so they show that the bytes are copied as they are.
    korimo::testing::SetRemark(header, 3, "\x81\x8D\x90\x9D\xFF");
    const auto pixels = korimo::testing::Bytes16({42});
    TFitsFile fits(BuildFits(header, pixels.data(), kCreated));
    fits.MoveTo(2);
    EXPECT_EQ(fits.String("EXTNAME"), "OESHEAD");
    EXPECT_EQ(fits.Value("BITPIX"), "8");
    EXPECT_EQ(fits.Value("NAXIS1"), "512");
    const auto bytes = fits.DataBytes(512);
    // Equal in the machine's own byte order: the extension stores plain bytes, and its numbers are
    // not swapped as the pixels are.
    EXPECT_EQ(std::memcmp(bytes.data(), &header, 512), 0);
    EXPECT_TRUE(fits.ChecksumsHold());
}

// A header whose decoded values can be worked out by hand. The cases for values out of range start
// from it and spoil one field each, so everything in it must be valid except JulDat.
TOESHeader KnownHeader() {
    TOESHeader header = MakeHeader(2, 1, 9);
    // The date is packed as year x 512 + month x 32 + day, which leaves five bits for the day and
    // four for the month; here it gives 1017482.
    header.YeMoDa = 1987 * 512 + 4 * 32 + 10;
    header.HoMiSe = 19 * 3600 + 21 * 60;
    // 15 degrees east, stored west positive; the local sidereal time is Greenwich's (Meeus,
    // example 12.b: 8h34m57.0896s) plus one hour.
    header.Longitude = -54000;
    // StarTime settles the sign of Longitude. One hour ahead of Greenwich is 15 degrees east, so
    // the stored -15 degrees must be west positive and SITELONG becomes +15.
    header.StarTime = 9 * 3600 + 34 * 60 + 57.1f;
    // In arc seconds: 174600 / 3600 = 48.5 degrees.
    header.Latitude = 174600;
    header.Integration = 90.5f;
    header.Temperature = -25.3f;
    // In seconds of time, 240 to a degree: 20072.5 / 240 = 83.63541667 degrees, or 5h 34m 32.5s.
    header.Rektas = 20072.5f;
    // In arc seconds: 79215.25 / 3600 = 22.00423611, with the sign kept for the degrees.
    header.Deklin = -79215.25f;
    // No number on purpose: the JD keyword must come from YeMoDa and HoMiSe and must not need this
    // field.
    header.JulDat = std::numeric_limits<float>::quiet_NaN();
    header.ImagRot = 0.1f;
    header.SeqNum = -7;
    return header;
}

// The times follow from KnownHeader: 19:21:00 is 69660 s, and 69660 / 86400 = 0.80625, the
// fraction of MJD-OBS. JD is MJD-OBS plus 2400000.5, which moves the fraction to 0.30625.
TEST(FitsWriter, KeywordsOfAKnownHeader) {
    const TOESHeader header = KnownHeader();
    const auto pixels = korimo::testing::Bytes16({5, -3});
    TFitsFile fits(BuildFits(header, pixels.data(), kCreated));
    // Each keyword's value as in its card; strings without their quotes.
    const std::pair<const char*, const char*> expected[] = {
        {"DATE-OBS", "1987-04-10T19:21:00.000"},
        {"MJD-OBS", "46895.80625000"},
        {"JD", "2446896.30625000"},
        {"EXPTIME", "90.5"},
        {"CCD-TEMP", "-25.3"},
        {"OBJCTRA", "05 34 32.500"},
        {"OBJCTDEC", "-22 00 15.25"},
        {"RA", "83.63541667"},
        {"DEC", "-22.00423611"},
        {"SITELAT", "48.50000000"},
        {"SITELONG", "15.00000000"},
        {"DATAMIN", "-3"},
        {"DATAMAX", "5"},
        {"BUNIT", "adu"},
        {"ROWORDER", "BOTTOM-UP"},
        {"SWCREATE", "Korimo 1.0"},
        {"DATE", "2001-09-09T01:46:40"},
        // The raw fields.
        {"OESDX", "2"},
        {"OESTYP", "9"},
        {"OESSEQNU", "-7"},
        {"OESMAGI1", "19590804"},
        {"OESRES1", "000000000000000000000000000000000000000000000000000000"},
    };
    for (const auto& [keyword, value] : expected) {
        // A card whose value starts with a quote holds a string and is read again through String,
        // so the table can list strings and numbers in the same plain form.
        const std::string text = fits.Value(keyword);
        EXPECT_EQ(text.starts_with('\'') ? fits.String(keyword) : text, value) << keyword;
    }
    EXPECT_NE(fits.Comments().find("Longitude is stored west positive"), std::string::npos);
    EXPECT_TRUE(fits.ChecksumsHold());
    // The floats bit for bit.
    EXPECT_EQ(ReadAsFloat(fits.Value("OESTEMPE")), -25.3f);
    EXPECT_EQ(ReadAsFloat(fits.Value("OESIMAGR")), 0.1f);
    EXPECT_EQ(ReadAsFloat(fits.Value("OESSTART")), header.StarTime);
    // A float that is no number is a string; the comment keeps its bits.
    EXPECT_EQ(fits.String("OESJULDA"), "NaN");
    // Value drops the comment of a card, so the keyword is read directly here.
    char value[FLEN_VALUE] = {};
    char comment[FLEN_COMMENT] = {};
    int status = 0;
    fits_read_keyword(fits.File(), "OESJULDA", value, comment, &status);
    EXPECT_STREQ(comment, "JulDat, float32 bits 0x7FC00000");
}

// A float field is a FITS real number and an int32 field an integer, so that a reader takes each
// with its type: -0.0 keeps its sign, a whole float stays a float.
TEST(FitsWriter, FloatKeywordsAreRealNumbersAndIntegersIntegers) {
    struct TCase {
        const char* name;
        std::int32_t typ;
        const char* keyword;
        char type;           // as cfitsio classifies the value: 'F' real, 'I' integer
        std::uint32_t bits;  // of a real value, as a float32
    };
    // The two integer rows carry 0 as bits only to fill the field; the loop leaves them before it
    // compares bits.
    const TCase cases[] = {
        {"negative zero", 32, "OESFIXOF", 'F', 0x80000000},
        {"whole float field", 32, "OESMAXIM", 'F', 0x447A0000},   // 1000
        {"whole exposure time", 32, "EXPTIME", 'F', 0x42700000},  // 60
        {"whole largest value of a float image", 32, "DATAMAX", 'F', 0x447A0000},
        {"whole smallest value of a float image", 32, "DATAMIN", 'F', 0x40A00000},  // 5
        {"int32 field", 32, "OESDX", 'I', 0},
        {"largest value of a 16-bit image", 9, "DATAMAX", 'I', 0},
    };
    for (const TCase& c : cases) {
        // The three float fields are the same in each case; only typ changes, and with it whether
        // DATAMIN and DATAMAX are written as real numbers or integers.
        TOESHeader header = MakeHeader(2, 1, c.typ);
        header.FixOffset = -0.0f;
        header.Maximum = 1000.0f;
        header.Integration = 60.0f;
        const auto pixels = c.typ == 32 ? korimo::testing::BytesFloat({1000.0f, 5.0f})
                                        : korimo::testing::Bytes16({1000, 5});
        TFitsFile fits(BuildFits(header, pixels.data(), kCreated));
        const std::string value = fits.Value(c.keyword);
        char type = 0;
        int status = 0;
        // The type is judged from the text of the value alone: "1000" is an integer, while a
        // decimal point or an exponent makes it real.
        fits_get_keytype(value.data(), &type, &status);
        EXPECT_EQ(type, c.type) << c.name << ": " << c.keyword << " = " << value;
        if (c.type != 'F') continue;
        double read = 0;
        fits_read_key_dbl(fits.File(), c.keyword, &read, nullptr, &status);
        // Bits are compared because -0.0 == 0.0 holds, and a lost sign would pass a comparison of
        // values.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(read)), c.bits) << c.name;
    }
}

TEST(FitsWriter, RemarksAreTransliteratedToAscii) {
    TOESHeader header = MakeHeader(1, 1, 4);
    // Umlauts and sharp s become two letters and the degree sign becomes "deg"; the accented e and
    // the tab have no replacement and turn into "?". The literal is cut where the next letter, e
    // or C, would be read as part of the hex escape.
    korimo::testing::SetRemark(header, 0,
                               "Gr\xFC\xDF"
                               "e aus K\xF6ln, 5\xB0"
                               "C: \xC4\xD6\xDC \xE9 \t.");
    // Transliteration can lengthen a remark: these 64 bytes become 128 characters, which no longer
    // fit on one card.
    korimo::testing::SetRemark(header, 1, std::string(64, '\xE4'));
    const auto pixels = korimo::testing::Bytes8({1});
    TFitsFile fits(BuildFits(header, pixels.data(), kCreated));
    EXPECT_EQ(fits.String("OESBEM1"), "Gruesse aus Koeln, 5degC: AeOeUe ? ?.");
    // 128 characters go on CONTINUE cards, announced by LONGSTRN.
    std::string aes;
    for (int i = 0; i < 64; ++i) aes += "ae";
    EXPECT_EQ(fits.String("OESBEM2"), aes);
    EXPECT_TRUE(fits.Has("LONGSTRN"));
    EXPECT_EQ(fits.String("OESBEM3"), "");
}

// Every remark comes back whole through cfitsio, whatever it holds: apostrophes, which the card
// doubles, and texts longer than one card, which continue on CONTINUE cards. Trailing blanks do
// not count in a FITS string.
TEST(FitsWriter, RemarksComeBackWhole) {
    std::string ae33;  // 33 x "ae" from 33 x a-umlaut: 66 characters
    for (int i = 0; i < 33; ++i) ae33 += "ae";
    struct TCase {
        const char* name;
        std::string remark;  // Windows-1252 bytes
        std::string text;    // as a FITS reader gives it back
    };
    const std::string quotes64(64, '\'');
    // 64 characters with 5 apostrophes take 69 columns once doubled, one more than a card has room
    // for.
    const std::string issue = "Al's CCD, Bo's dome, Cy's car: it's clear. Observer's log: ok!!!";
    // 63 characters with 8 apostrophes take 71 columns, and two of the pairs stand side by side.
    const std::string inRows = "Tom's CCD; Ann's dome; it's 2'' seeing''. Observer's log: ok!!!";
    // A card has 80 columns; the keyword with "= " takes 10 and the quotes 2, which leaves 68. A
    // card that continues gives one more to the "&", which leaves 67. So 34 umlauts, 68 letters,
    // just fit. After 33 umlauts, 66 letters, a doubled apostrophe would take columns 67 and 68
    // and be torn apart by a split at 67.
    const TCase cases[] = {
        {"apostrophes push 64 characters past one card", issue, issue},
        {"apostrophes in a row push 63 characters past one card", inRows, inRows},
        {"64 apostrophes", quotes64, quotes64},
        {"doubled apostrophe ends the first card", std::string(32, '\xE4') + "x'yz",
         ae33.substr(0, 64) + "x'yz"},
        {"doubled apostrophe would straddle the cards", std::string(33, '\xE4') + "'yz",
         ae33 + "'yz"},
        {"68 characters on one card", std::string(34, '\xE4'), ae33 + "ae"},
        {"69 characters", std::string(34, '\xE4') + "!", ae33 + "ae!"},
        {"first card shorter than 8 characters", "\xB0\xB0" + std::string(62, '\''),
         "degdeg" + std::string(62, '\'')},
        {"leading blanks", "   vorne", "   vorne"},
        {"trailing blanks", "Rand   ", "Rand"},
        {"trailing blanks of a continued remark", std::string(34, '\xE4') + "   ", ae33 + "ae"},
        {"blanks at the split", std::string(33, '\xE4') + "    x", ae33 + "    x"},
        {"ampersand at the end", "Ende&", "Ende&"},
        {"ampersand at the end of a continued remark", std::string(34, '\xE4') + "&", ae33 + "ae&"},
        {"ampersand before the split", std::string(33, '\xE4') + "&b", ae33 + "&b"},
        {"apostrophe before a slash", "x' / y", "x' / y"},
    };
    for (const TCase& c : cases) {
        TOESHeader header = MakeHeader(1, 1, 4);
        korimo::testing::SetRemark(header, 0, c.remark);
        // A second remark behind the first shows that the CONTINUE cards end where they should and
        // do not disturb the next keyword.
        korimo::testing::SetRemark(header, 1, "danach");
        const auto pixels = korimo::testing::Bytes8({1});
        TFitsFile fits(BuildFits(header, pixels.data(), kCreated));
        EXPECT_EQ(fits.String("OESBEM1"), c.text) << c.name;
        EXPECT_EQ(fits.String("OESBEM2"), "danach") << c.name;
        EXPECT_TRUE(fits.ChecksumsHold()) << c.name;
    }
}

TEST(FitsWriter, ValuesOutOfRangeGiveACommentInsteadOfTheKeyword) {
    // One spoiled field: mutate changes it, absent lists the keywords that must vanish, comment is
    // the explanation expected in their place, and rawKeyword holds the stored value, which must
    // stay.
    struct TCase {
        const char* name;
        void (*mutate)(TOESHeader&);
        std::vector<const char*> absent;
        const char* comment;
        const char* rawKeyword;
    };
    // A bad date or time also costs SITELONG, because the sign of the longitude is found by
    // comparing StarTime with the sidereal time of that moment. In the last case 3600 s more put
    // StarTime 30 degrees ahead of Greenwich, which fits neither +15 nor -15. A latitude of 400000
    // arc seconds is about 111 degrees.
    const TCase cases[] = {
        {"month 13",
         [](TOESHeader& h) { h.YeMoDa = 1987 * 512 + 13 * 32 + 10; },
         {"DATE-OBS", "MJD-OBS", "JD", "SITELONG"},
         "No DATE-OBS, MJD-OBS, JD: YeMoDa",
         "OESYEMOD"},
        {"HoMiSe beyond a day",
         [](TOESHeader& h) { h.HoMiSe = 90000; },
         {"DATE-OBS", "MJD-OBS", "JD", "SITELONG"},
         "HoMiSe 90000 is no time of day",
         "OESHOMIS"},
        {"NaN declination",
         [](TOESHeader& h) { h.Deklin = std::nanf(""); },
         {"OBJCTDEC", "DEC"},
         "No OBJCTDEC, DEC: Deklin nan",
         "OESDEKLI"},
        {"negative exposure",
         [](TOESHeader& h) { h.Integration = -1; },
         {"EXPTIME"},
         "No EXPTIME",
         "OESINTEG"},
        {"hot CCD",
         [](TOESHeader& h) { h.Temperature = 500; },
         {"CCD-TEMP"},
         "No CCD-TEMP",
         "OESTEMPE"},
        {"latitude beyond the pole",
         [](TOESHeader& h) { h.Latitude = 400000; },
         {"SITELAT"},
         "No SITELAT",
         "OESLATIT"},
        {"StarTime off by an hour",
         [](TOESHeader& h) { h.StarTime += 3600; },
         {"SITELONG"},
         "No SITELONG: StarTime agrees with neither sign",
         "OESSTART"},
    };
    const auto pixels = korimo::testing::Bytes16({1, 2});
    for (const TCase& c : cases) {
        // Built anew for each case, so that one mutation does not carry over into the next.
        TOESHeader header = KnownHeader();
        c.mutate(header);
        TFitsFile fits(BuildFits(header, pixels.data(), kCreated));
        for (const char* keyword : c.absent) EXPECT_FALSE(fits.Has(keyword)) << c.name << keyword;
        const std::string comments = fits.Comments();
        // COMMENT cards break long lines between words; join them for the search.
        std::string joined;
        for (const char ch : comments) joined += ch == '\n' ? ' ' : ch;
        EXPECT_NE(joined.find(c.comment), std::string::npos) << c.name << "\n" << comments;
        // The raw value must remain readable even where no decoded keyword can be given.
        EXPECT_TRUE(fits.Has(c.rawKeyword)) << c.name;
        EXPECT_TRUE(fits.ChecksumsHold()) << c.name;
    }
}

TEST(FitsWriter, AnImageWithoutPixelsIsAValidFile) {
    // Only the columns are zero, yet both axes are expected as 0, although the header says 5 rows.
    const TOESHeader header = MakeHeader(0, 5, 32);
    // Without pixels there is nothing to read, so a null pointer is accepted here.
    TFitsFile fits(BuildFits(header, nullptr, kCreated));
    EXPECT_EQ(fits.Value("NAXIS1"), "0");
    EXPECT_EQ(fits.Value("NAXIS2"), "0");
    EXPECT_NE(fits.Comments().find("No DATAMIN: the image has no pixels"), std::string::npos);
    EXPECT_TRUE(fits.ChecksumsHold());
    fits.MoveTo(2);
    EXPECT_TRUE(fits.ChecksumsHold());
}

// Holds because the creation time is an argument and is not taken from the clock.
TEST(FitsWriter, TheSameInputGivesTheSameBytes) {
    const TOESHeader header = KnownHeader();
    const auto pixels = korimo::testing::Bytes16({5, -3});
    EXPECT_EQ(BuildFits(header, pixels.data(), kCreated),
              BuildFits(header, pixels.data(), kCreated));
}

TEST(FitsWriter, RefusedAndDamagedFilesLeaveNothingBehind) {
    struct TCase {
        const char* name;
        std::vector<std::uint8_t> content;  // empty: no file
        std::string message;
    };
    // The last case promises 2 x 2 x 2 = 8 bytes and has 7, so the header passes and the error
    // shows only while the pixels are read. By then an output may have been begun, and it must
    // vanish.
    const TCase cases[] = {
        {"no OES file", {'S', 'I', 'M', 'P', 'L', 'E'}, "Dies ist keine OES-Datei"},
        {"unsupported pixel type",
         korimo::testing::OESFileBytes(MakeHeader(2, 2, 16), std::vector<std::uint8_t>(16)),
         "Pixeltyp 16 wird nicht unterst\xFCtzt"},
        {"missing",
         {},
         "Die Datei kann nicht ge\xF6"
         "ffnet werden"},
        {"shorter than its header promises",
         korimo::testing::OESFileBytes(MakeHeader(2, 2, 9), std::vector<std::uint8_t>(7)),
         korimo::rtl::kMsgEndOfFile},
    };
    for (const TCase& c : cases) {
        korimo::testing::TTempDir dir;
        const std::string input = dir.File("in.oes");
        if (!c.content.empty()) korimo::testing::WriteFile(input, c.content);
        // Stays empty when nothing is thrown, so an export that wrongly succeeds fails the
        // comparison of messages.
        std::string message;
        try {
            korimo::exporter::WriteFits(input, dir.File("in.fits"), false, kCreated);
        } catch (const korimo::rtl::ERtlError& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.message) << c.name;
        // The input must still be there, and neither in.fits nor a temporary file may stand beside
        // it.
        const auto expected =
            c.content.empty() ? std::vector<std::string>{} : std::vector<std::string>{"in.oes"};
        EXPECT_EQ(korimo::testing::Entries(dir.Path()), expected) << c.name;
    }
}

TEST(FitsWriter, AnExistingOutputIsReplacedOnlyWhenAsked) {
    korimo::testing::TTempDir dir;
    const std::string input = korimo::testing::WriteOESFile(dir, "in.oes", MakeHeader(1, 1, 4),
                                                            korimo::testing::Bytes8({9}));
    const std::string output = dir.File("in.fits");
    korimo::testing::WriteFile(output, std::string("old"));
    EXPECT_THROW(korimo::exporter::WriteFits(input, output, false, kCreated),
                 korimo::rtl::EOutputError);
    // The refusal alone is not enough: the old bytes must still be in place after the failed call.
    EXPECT_EQ(korimo::testing::ReadFile(output), std::vector<std::uint8_t>({'o', 'l', 'd'}));
    korimo::exporter::WriteFits(input, output, true, kCreated);
    // Read back from disk, so the checksums are tested on what WriteFits stored and not only on
    // what BuildFits returns.
    TFitsFile fits(korimo::testing::ReadFile(output));
    EXPECT_TRUE(fits.ChecksumsHold());
    EXPECT_EQ(korimo::testing::Entries(dir.Path()),
              (std::vector<std::string>{"in.fits", "in.oes"}));
}

}  // namespace
