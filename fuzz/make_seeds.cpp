// Writes the seed corpus of the fuzz targets into DIR/view, DIR/header_texts, DIR/preview,
// DIR/export, DIR/statistics, DIR/star, DIR/render and DIR/stretch: small star fields of every
// pixel type made by the demo generator, and damaged files and headers made by hand (cut short,
// impossible sizes, negative sizes, unknown pixel types, not-a-numbers, infinities and denormals,
// other file kinds); for the image core, images of every type and kind of values (a star, one
// value, two-thirds zeros, whole numbers, extremes, nothing finite, no pixels) with regions,
// points, radii, viewports, zooms and cuts at and beyond every edge.
//
//   korimo-fuzz-seeds DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "demo/demo_files.h"
#include "image_input.h"
#include "korimolib/oes_header.h"

namespace {

using korimo::TOESHeader;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Ends the whole program with status 1 when the file cannot be opened or written, so callers need
// no check of their own. A failed open leaves the stream in a failed state, and the write after it
// keeps it so, which is why the one test after the write covers both. An existing file of the same
// name is replaced.
void Write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "korimo-fuzz-seeds: cannot write %s\n", (dir / name).c_str());
        std::exit(1);
    }
}

// Copies the header as it lies in memory, so the file gets this machine's byte order and layout.
// Nothing compares the sizes in the header with the number of pixel bytes, and many seeds rely on
// that: an empty pixels gives a file of the header alone.
Bytes Join(const TOESHeader& header, const Bytes& pixels) {
    Bytes bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

// A complete file whose header and pixels come from the same field description, so they agree. The
// damaged seeds start from such a file and change one thing. Callers here leave the seed at 7.
Bytes Field(std::int32_t width, std::int32_t height, std::int32_t typ, std::uint32_t seed = 7) {
    const korimo::demo::TStarField field{width, height, typ, seed};
    return Join(korimo::demo::StarFieldHeader(field), korimo::demo::StarFieldPixels(field));
}

// The file must hold at least a whole header, as its length is not checked. The bytes are copied
// out instead of being read through a cast pointer, which could break the alignment and aliasing
// rules.
TOESHeader HeaderOf(const Bytes& file) {
    TOESHeader h;
    std::memcpy(&h, file.data(), sizeof h);
    return h;
}

// Takes the file by value, so the caller's base stays intact for the next seed. Only the header's
// bytes are replaced; the pixels and the length stay, even where the new header promises another
// size. The file must be at least as long as the header.
Bytes WithHeader(Bytes file, const TOESHeader& h) {
    std::memcpy(file.data(), &h, sizeof h);
    return file;
}

// Copies the bit patterns, so infinities, denormals and the sign of -0.0f reach the file as they
// are, four bytes per value.
Bytes Floats(const std::vector<float>& values) {
    Bytes bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kSignallingNaN = std::numeric_limits<float>::signaling_NaN();
constexpr float kDenormal = std::numeric_limits<float>::denorm_min();

// Also called by ExportSeeds with its own directory, so a seed added here goes into both corpora.
void ViewSeeds(const fs::path& dir) {
    const int types[] = {4, 9, 32, 34};
    for (const int typ : types) {
        const std::string t = std::to_string(typ);
        Write(dir, "field-24x18-typ" + t, Field(24, 18, typ));
        Write(dir, "field-18x24-typ" + t, Field(18, 24, typ));
        Write(dir, "field-1x1-typ" + t, Field(1, 1, typ));
    }
    Write(dir, "field-300x3-zoom-1.1", Field(300, 3, 4));
    Write(dir, "field-520x2-zoom-0.5", Field(520, 2, 4));
    Write(dir, "field-32767x1", Field(32767, 1, 4));
    Write(dir, "field-1x32767", Field(1, 32767, 4));

    const Bytes base = Field(6, 5, 9);
    Bytes cut = base;
    // The base has 6 x 5 samples of two bytes, 512 + 60 = 572 bytes in all. This cut leaves 553:
    // three whole rows of 12 bytes, then two samples and half of a third. The later cuts shorten
    // the same buffer to 513 and 512, so they must stay in falling order; resizing upward would
    // append zeros.
    cut.resize(512 + 2 * 6 * 3 + 5);
    Write(dir, "cut-in-row-4", cut);
    cut.resize(513);
    Write(dir, "cut-after-header", cut);
    cut.resize(512);
    Write(dir, "header-only", cut);

    // Each entry keeps the 60 pixel bytes of the base and changes only what the header claims.
    // Some sizes change meaning when cut to 16 bits: 65542 is 65536 + 6 and leaves 6, 65536 leaves
    // 0, and 0x8005 is 32773 but reads as -32763 when signed. 32767 x 32767 promises more than a
    // thousand million pixels.
    const struct {
        const char* name;
        std::int32_t dx, dy, typ;
    } sizes[] = {
        {"promise-32767x32767-typ4", 32767, 32767, 4},
        {"promise-32767x32767-typ32", 32767, 32767, 32},
        {"dy-bit-15", 6, 0x8005, 9},
        {"dy-65536", 6, 65536, 9},
        {"dx-negative", -6, 5, 9},
        {"dx-65542-is-6", 65542, 5, 9},
        {"dx-0-dy-5", 0, 5, 9},
        {"dx-6-dy-0", 6, 0, 9},
        {"dx-0-dy-0", 0, 0, 9},
        {"dy-negative-preview-of-33-mib", 16388, -3, 32},
        {"typ-16", 6, 5, 16},
        {"typ-minus-1", 6, 5, -1},
    };
    for (const auto& s : sizes) {
        // Taken afresh from the base in each round, so the sizes of one entry do not carry over to
        // the next.
        TOESHeader h = HeaderOf(base);
        h.dx = s.dx;
        h.dy = s.dy;
        h.Typ = s.typ;
        Write(dir, s.name, WithHeader(base, h));
    }

    TOESHeader noMagic = HeaderOf(base);
    // Flipping the lowest bit gives a wrong value whatever the right one is, while the rest of the
    // header stays valid.
    noMagic.Magic2 ^= 1;
    Write(dir, "magic-broken", WithHeader(base, noMagic));
    Bytes st4Sized = base;
    // Grows the file from 572 bytes; resize fills the new tail with zeros. The header still
    // describes 6 x 5 samples, so only the length has changed.
    st4Sized.resize(31872);
    Write(dir, "size-of-st4", st4Sized);

    // The values are patched in by byte offset, so one table can name different fields. Each field
    // named here must be a four-byte float, as the loop copies exactly four bytes. 3e12f is finite
    // but far beyond a 32-bit integer, and 3.4e38f lies just below the largest float.
    const struct {
        const char* name;
        std::size_t offset;
        float value;
    } values[] = {
        {"yemoda-nan", offsetof(TOESHeader, YeMoDa), kNaN},
        {"homise-inf", offsetof(TOESHeader, HoMiSe), kInf},
        {"homise-huge", offsetof(TOESHeader, HoMiSe), 3e12f},
        {"integration-minus-inf", offsetof(TOESHeader, Integration), -kInf},
        {"integration-denormal", offsetof(TOESHeader, Integration), kDenormal},
        {"temperature-nan", offsetof(TOESHeader, Temperature), kNaN},
        {"temperature-max", offsetof(TOESHeader, Temperature), 3.4e38f},
    };
    for (const auto& v : values) {
        Bytes file = base;
        std::memcpy(file.data() + v.offset, &v.value, 4);
        Write(dir, v.name, file);
    }

    // Float images whose value range or samples cannot be converted.
    const Bytes floats = Field(4, 3, 32);
    // The columns are maximum, minimum and one sample, in that order. The first entries spoil the
    // range and keep a plain sample of 1; the last three keep the range -100 to 100 and spoil the
    // sample. In the falling range the maximum, -100, lies below the minimum, 100.
    const struct {
        const char* name;
        float maximum, minimum, sample;
    } ranges[] = {
        {"typ32-maximum-nan", kNaN, 0, 1},
        {"typ32-minimum-inf", 100, kInf, 1},
        {"typ32-maximum-inf", kInf, -100, 1},
        {"typ32-equal-range", 5, 5, 1},
        {"typ32-falling-range", -100, 100, 1},
        {"typ32-sample-nan", 100, -100, kNaN},
        {"typ32-sample-snan", 100, -100, kSignallingNaN},
        {"typ32-sample-huge", 100, -100, 3e38f},
    };
    for (const auto& r : ranges) {
        TOESHeader h = HeaderOf(floats);
        h.Maximum = r.maximum;
        h.Minimum = r.minimum;
        Bytes file = WithHeader(floats, h);
        // Skips the 512 header bytes and five floats, so it replaces the second sample of the
        // second row in the image of 4 x 3. The index must stay below 12, or the copy would run
        // past the end of the buffer.
        std::memcpy(file.data() + 512 + 4 * 5, &r.sample, 4);
        Write(dir, r.name, file);
    }
    // The header is that of a 3 x 2 image, so the six values fill it exactly and the file is not
    // short as well.
    TOESHeader h34 = HeaderOf(Field(3, 2, 34));
    Write(dir, "typ34-samples", Join(h34, Floats({-0.5f, 0.001f, 2.6f, 3.0f, kDenormal, -kInf})));

    // The literal with \xFC is split because a hexadecimal escape takes every hex digit that
    // follows: written in one piece, the 1 would become part of the escape. All these texts are
    // shorter than a header.
    const std::string texts[] = {"SIMPLE  =                    T\r\n", "ccdwor\n", "ST-7 Bild\r",
                                 "\xFC"
                                 "1 Messung",
                                 "CCW"};
    int i = 0;
    for (const auto& text : texts) {
        Write(dir, "text-" + std::to_string(i++), Bytes(text.begin(), text.end()));
    }
}

// The view's files, and headers whose values the exporters decode: remarks that need
// transliteration and continued FITS strings, dates and times out of range, a sidereal time that
// matches the site, every float field not a number.
void ExportSeeds(const fs::path& dir) {
    ViewSeeds(dir);
    const Bytes base = Field(5, 3, 34);
    TOESHeader h = HeaderOf(base);
    // Fills every byte of the remarks, leaving no terminating zero in any of them. The apostrophe
    // set next is the character that a FITS string has to double, so the text grows when it is
    // written.
    std::memset(h.Bem, 0xE4, sizeof h.Bem);
    h.Bem[3][10] = '\'';
    Write(dir, "remarks-umlauts", WithHeader(base, h));
    h = HeaderOf(base);
    // The date is packed as year * 512 + month * 32 + day, here 1024000 + 416 + 1 = 1024417. Month
    // 13 still fits its four bits, so it does not spill into the year.
    h.YeMoDa = 2000 * 512 + 13 * 32 + 1;
    Write(dir, "month-13", WithHeader(base, h));
    h = HeaderOf(base);
    // The last second of a day is 86399, so this is the first value past it.
    h.HoMiSe = 86400;
    Write(dir, "homise-a-day", WithHeader(base, h));
    TOESHeader all = HeaderOf(base);
    // Byte offsets of the header's float fields. HeaderSeeds holds the same list as floatFields; a
    // change to the header's layout has to be made in both.
    for (const std::size_t offset : {24u, 28u, 32u, 36u, 52u, 56u, 68u, 72u, 76u, 80u, 88u, 92u,
                                     120u, 124u, 128u, 240u, 244u}) {
        std::memcpy(reinterpret_cast<std::uint8_t*>(&all) + offset, &kNaN, 4);
    }
    Write(dir, "all-floats-nan", WithHeader(base, all));
    Write(dir, "pixels-nan-inf",
          Join(HeaderOf(Field(3, 2, 32)), Floats({kNaN, kInf, -kInf, kSignallingNaN, -0.0f, 1})));
    // No sample is finite, so no minimum or maximum can be found from the pixels.
    Write(dir, "pixels-all-nan", Join(HeaderOf(Field(2, 2, 34)), Floats({kNaN, kNaN, kNaN, kNaN})));
}

void HeaderSeeds(const fs::path& dir) {
    const int types[] = {4, 9, 32, 34};
    for (const int typ : types) {
        const korimo::demo::TStarField field{384, 256, typ, 42};
        Write(dir, "demo-typ" + std::to_string(typ),
              Join(korimo::demo::StarFieldHeader(field), {}));
    }
    Write(dir, "zeros", Bytes(512, 0));
    // Four bytes of 0xFF are a not-a-number when read as a float and -1 when read as a signed
    // integer.
    Write(dir, "ones", Bytes(512, 0xFF));

    const TOESHeader demo = korimo::demo::StarFieldHeader({384, 256, 9, 42});
    // Paired with names by index, so both arrays need the same length and order: the loop runs to
    // the size of specials and would read past the end of a shorter names. 2147483648.0f is exact
    // as a float and one more than a signed 32-bit integer can hold.
    const float specials[] = {kNaN,       -kNaN, kSignallingNaN, kInf,          -kInf, kDenormal,
                              -kDenormal, -0.0f, 3.4e38f,        2147483648.0f, 1e12f, 8.65e8f};
    const char* names[] = {"nan",       "minus-nan", "snan",           "inf",
                           "minus-inf", "denormal",  "minus-denormal", "minus-zero",
                           "max",       "two-to-31", "1e12",           "parts-held-negative"};
    const std::size_t floatFields[] = {24, 28, 32, 36,  52,  56,  68,  72, 76,
                                       80, 88, 92, 120, 124, 128, 240, 244};
    for (std::size_t s = 0; s < std::size(specials); ++s) {
        // Every float field at once, and the one field that stops the dialog first.
        TOESHeader all = demo;
        for (const std::size_t offset : floatFields) {
            std::memcpy(reinterpret_cast<std::uint8_t*>(&all) + offset, &specials[s], 4);
        }
        Write(dir, std::string("all-floats-") + names[s], Join(all, {}));
        TOESHeader deklin = demo;
        deklin.Deklin = specials[s];
        Write(dir, std::string("deklin-") + names[s], Join(deklin, {}));
    }
    TOESHeader remarks = demo;
    // Without a terminating zero, a reader that looks only for one runs on past the end of a
    // remark. Two are then changed: the second begins with a zero and so is empty, and the third
    // gets an escape character inside its text.
    std::memset(remarks.Bem, 'x', sizeof remarks.Bem);
    remarks.Bem[1][0] = 0;
    remarks.Bem[2][5] = '\x1B';
    Write(dir, "remarks-without-nul", Join(remarks, {}));
}

// The parameters, the stream length and the stream's bytes as the pattern.
Bytes PreviewInput(std::int16_t rows, std::int16_t columns, float zoom, std::int16_t low,
                   std::int16_t high, const std::vector<std::int16_t>& samples,
                   std::uint32_t streamBytes) {
    // The offsets must match those the preview target loads: 20 bytes of parameters, the stream
    // length at 20, the pattern from 24. Bottom 0, Top 255 and the cell at column 1, row 1 are the
    // same in every seed. The stream length is independent of the pattern, which the target
    // repeats or cuts to fit.
    Bytes bytes(24 + 2 * samples.size());
    const std::int16_t bottom = 0, top = 255, column = 1, row = 1;
    std::memcpy(&bytes[0], &rows, 2);
    std::memcpy(&bytes[2], &columns, 2);
    std::memcpy(&bytes[4], &zoom, 4);
    std::memcpy(&bytes[8], &low, 2);
    std::memcpy(&bytes[10], &high, 2);
    std::memcpy(&bytes[12], &bottom, 2);
    std::memcpy(&bytes[14], &top, 2);
    std::memcpy(&bytes[16], &column, 2);
    std::memcpy(&bytes[18], &row, 2);
    std::memcpy(&bytes[20], &streamBytes, 4);
    // Without samples the buffer ends at 24, so bytes[24] would be an index past its end.
    if (!samples.empty()) std::memcpy(&bytes[24], samples.data(), 2 * samples.size());
    return bytes;
}

// Sets the stream length to that of the samples, so the target uses the pattern exactly once.
Bytes PreviewInput(std::int16_t rows, std::int16_t columns, float zoom, std::int16_t low,
                   std::int16_t high, const std::vector<std::int16_t>& samples) {
    return PreviewInput(rows, columns, zoom, low, high, samples,
                        static_cast<std::uint32_t>(2 * samples.size()));
}

// The values run from 0 to 3999, inside the 0 to 32766 that the display range accepts. They start
// again from low values after 42 steps: 41 gives 3977, 42 gives 4074 - 4000 = 74. The count must
// not be negative, as the cast would turn it into a huge size.
std::vector<std::int16_t> Ramp(int count) {
    std::vector<std::int16_t> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 97 % 4000);
    return v;
}

void PreviewSeeds(const fs::path& dir) {
    const float zooms[] = {1.0f, 1.1f, 0.5f};
    const struct {
        std::int16_t rows, columns;
    } sizes[] = {{12, 16}, {16, 12}, {10, 10}, {1, 1},  {2, 300}, {40, 1},
                 {0, 0},   {0, 5},   {5, 0},   {-3, 4}, {4, -3}};
    int n = 0;
    for (const float zoom : zooms) {
        for (const auto& s : sizes) {
            // Raises a negative product to 0 for Ramp: -3 x 4 gives -12 and so no samples, while
            // the negative size itself still goes into the seed.
            const int count = std::max(0, s.rows * s.columns);
            Write(dir, "image-" + std::to_string(n++),
                  PreviewInput(s.rows, s.columns, zoom, 37, 3000, Ramp(count)));
        }
    }
    // 8 x 8 needs 64 samples and the stream has 60, so the last row breaks off. The target's
    // painter begins with that row and expects a read error at its fifth column.
    Write(dir, "short-stream", PreviewInput(8, 8, 1.0f, 0, 9, Ramp(60)));
    Write(dir, "falling-ramp", PreviewInput(6, 6, 1.0f, 32766, 0, Ramp(36)));
    // With equal cuts the target's model takes the falling branch: entries below 500 must be Top,
    // and those from 500 upward Bottom.
    Write(dir, "equal-cuts", PreviewInput(6, 6, 1.0f, 500, 500, Ramp(36)));
    // -1 and 32767 lie just outside 0 to 32766, so the target expects the display range to fail;
    // its painter gives both samples grey 0.
    Write(dir, "out-of-range-samples", PreviewInput(2, 2, 1.0f, 0, 9, {-1, 32767, 5, 7}));
    Write(dir, "huge-zoom", PreviewInput(2, 2, 3e9f, 0, 9, Ramp(4)));
    Write(dir, "negative-zoom", PreviewInput(3, 3, -2.0f, 0, 9, Ramp(9)));
    Write(dir, "nan-zoom", PreviewInput(3, 3, kNaN, 0, 9, Ramp(9)));
    // Nine samples need 18 bytes, so a length of 17 cuts the last one in half.
    Write(dir, "odd-stream-length", PreviewInput(3, 3, 1.0f, 0, 9, Ramp(9), 17));
    // 1 << 18 is the longest stream the target accepts; a larger length would be reduced to it.
    // Ten pattern bytes fill it by repetition.
    Write(dir, "cells-overlapping-many-times",
          PreviewInput(11779, 3, -2.6875f, 127, 2304, Ramp(5), 1 << 18));
    // 65534 is exactly two bytes for each of the 32767 rows, so the image is complete although the
    // seed holds only seven samples.
    Write(dir, "rows-32767", PreviewInput(32767, 1, 0.001f, 0, 4000, Ramp(7), 65534));
    Write(dir, "wide-stream-pattern", PreviewInput(40, 300, 0.5f, 0, 4000, Ramp(13), 24000));
}

// The images of the image core's targets, by name.
std::vector<std::pair<std::string, Bytes>> CoreImages() {
    using korimo::fuzz::ImageSpec;
    using korimo::fuzz::TValueMode;
    // A star on a sky, as raw float values, 24 x 18.
    std::vector<float> star(24 * 18);
    // The star's centre is at 11.3, 8.6 counted from 0; StarSeeds aims at it with 12.3, 9.6,
    // counted from 1. The nearest pixel, 11, 9, gets 100 + 4 of sky and about 851 of the star,
    // roughly 955. If the centre moves, that point has to move with it.
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 24; ++x) {
            const float dx = static_cast<float>(x) - 11.3f, dy = static_cast<float>(y) - 8.6f;
            star[static_cast<std::size_t>(y * 24 + x)] =
                100 + static_cast<float>((x * 7 + y * 13) % 5) +
                900 * std::exp(-(dx * dx + dy * dy) / 4.5f);
        }
    }
    // The conversion cuts the fractions off, 955.4 becoming 955. All values lie between 100 and
    // 1004, so they fit 16 bits.
    std::vector<std::int16_t> star9(star.begin(), star.end());
    Bytes starBytes(star.size() * 4), star9Bytes(star9.size() * 2);
    std::memcpy(starBytes.data(), star.data(), starBytes.size());
    std::memcpy(star9Bytes.data(), star9.data(), star9Bytes.size());
    Bytes ramp(256);
    // 37 is odd, so the products modulo 256 reach each byte value exactly once, in scattered
    // order: 7 * 37 = 259 gives 3.
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i * 37);
    Bytes specials(16);
    for (std::size_t i = 0; i < specials.size(); ++i) specials[i] = static_cast<std::uint8_t>(i);
    // Mostly the first byte's value (8: 1.0 or 1; 3: zero), a few others where bytes are small.
    Bytes constant = {11};
    // Four of the six bytes are the code for zero, which makes the two thirds.
    Bytes twoThirdsZeros = {3, 3, 200, 3, 3, 201};
    Bytes wholeRamp(200);
    for (std::size_t i = 0; i < wholeRamp.size(); ++i) wholeRamp[i] = static_cast<std::uint8_t>(i);
    // The names serve as keys as well as parts of file names: StretchSeeds picks images by them,
    // so a renamed image has to be renamed there too. The sizes given with the raw star must stay
    // 24 x 18, the size of the arrays above.
    return {
        {"star-typ32", ImageSpec(32, 24, 18, TValueMode::Raw, starBytes, 1000, 0)},
        {"star-typ9", ImageSpec(9, 24, 18, TValueMode::Raw, star9Bytes)},
        {"ramp-typ4", ImageSpec(4, 40, 30, TValueMode::Raw, ramp)},
        {"noise-typ34", ImageSpec(34, 33, 17, TValueMode::Raw, ramp)},
        {"specials-typ32", ImageSpec(32, 16, 9, TValueMode::Special, specials, kNaN, kInf)},
        {"specials-typ9", ImageSpec(9, 16, 9, TValueMode::Special, specials)},
        {"one-value-typ32", ImageSpec(32, 64, 64, TValueMode::Mostly, constant)},
        {"one-value-1x1-typ9", ImageSpec(9, 1, 1, TValueMode::Mostly, constant)},
        {"two-thirds-zeros-typ32-large",
         ImageSpec(32, 256, 200, TValueMode::Mostly, twoThirdsZeros)},
        {"whole-floats-typ34", ImageSpec(34, 50, 40, TValueMode::Whole, wholeRamp)},
        {"nothing-finite-typ32", ImageSpec(32, 5, 4, TValueMode::Mostly, {0})},
        {"no-pixels-dx-0", ImageSpec(9, 0, 0, TValueMode::Raw, {})},
        {"no-pixels-dx-negative", ImageSpec(32, 0, 1, TValueMode::Raw, {})},
        {"no-pixels-bit-15", ImageSpec(9, 0, 2, TValueMode::Raw, {})},
        {"single-row-typ32", ImageSpec(32, 64, 1, TValueMode::Raw, ramp)},
    };
}

// The parameters with each image, or with those named in only (where not empty).
template <class TParameters>
void WriteCoreSeeds(const fs::path& dir, const std::string& name, const TParameters& p,
                    const std::vector<std::string>& only = {}) {
    for (const auto& [image, bytes] : CoreImages()) {
        // A name in only that matches no image is passed over without a message, and its seeds are
        // simply not written.
        if (!only.empty() && std::find(only.begin(), only.end(), image) == only.end()) continue;
        Write(dir, name + "-" + image, korimo::fuzz::WithParameters(p, bytes));
    }
}

// The parameter structures keep their doubles as byte arrays, and the assertion rejects an array
// of any other length at compile time. Float constants such as kNaN and kInf are widened by the
// call and stay not-a-number and infinite.
template <std::size_t N>
void Put(std::uint8_t (&to)[N], double v) {
    static_assert(N == 8);
    std::memcpy(to, &v, 8);
}

void StatisticsSeeds(const fs::path& dir) {
    // The first four numbers are two opposite corners. The one for the whole image can use 32767
    // because no core image is wider than 256 or higher than 200. In the entry named outside, the
    // first coordinate runs from -40 to -1, so the region misses the image although the second
    // crosses it.
    const struct {
        const char* name;
        korimo::fuzz::TStatisticsParameters p;
    } regions[] = {
        {"whole", {1, 1, 32767, 32767, 8, 0, 1234, 9950}},
        {"corners-reversed-narrowed", {20, 15, 3, 2, 0, 0, 7, 25}},
        {"one-pixel-listed-by-one", {5, 5, 5, 5, 1, 0, 0, 10000}},
        {"outside", {-40, -3, -1, 100, 3, 0, 1, 5000}},
        {"beyond-the-int16-corner", {-32768, -32768, 32767, 32767, 2, 0, 65535, 65535}},
    };
    for (const auto& r : regions) WriteCoreSeeds(dir, r.name, r.p);
}

void StarSeeds(const fs::path& dir) {
    // Each point is tried on every core image, so one that lies on the star in the 24 x 18 images
    // is beyond the edge of the 1 x 1 image.
    const struct {
        const char* name;
        double x, y, radius;
        std::uint8_t kind;
    } points[] = {
        {"at-the-star", 12.3, 9.6, 4, 1},  {"default-radius", 11, 9, 10, 1},
        {"largest-radius", 11, 9, 100, 1}, {"small-radius", 11, 9, 0.3, 1},
        {"radius-0", 11, 9, 0, 1},         {"radius-above-100", 11, 9, 100.5, 1},
        {"radius-nan", 11, 9, kNaN, 1},    {"point-inf", kInf, 3, 5, 1},
        {"point-nan", 3, kNaN, 5, 1},      {"point-huge", 1e300, -1e300, 5, 1},
        {"point-edge", 0.5, 0.5, 5, 1},    {"point-brought-in", 123456.7, 98765.4, 3.5, 3},
    };
    for (const auto& pt : points) {
        korimo::fuzz::TStarParameters p{};
        Put(p.x, pt.x);
        Put(p.y, pt.y);
        Put(p.radius, pt.radius);
        p.kind = pt.kind;
        WriteCoreSeeds(dir, pt.name, p);
    }
}

void RenderSeeds(const fs::path& dir) {
    // 32 and 1/32 stand beside 33 and 1/64, which lie past those limits. Cuts of -1e308 and 1e308
    // are finite, but their difference overflows a double to infinity.
    const struct {
        const char* name;
        double x, y, zoom, low, high;
        std::uint16_t width, height;
        std::uint8_t kind;
    } views[] = {
        {"fit", 0.5, 0.5, 1, 100, 1000, 64, 48, 8 | 16},
        {"zoom-32-sqrt", 10.2, 7.9, 32, 100, 1000, 100, 80, 1 | 8 | 16},
        {"zoom-1-32-log-inverted", -3, -5, 1.0 / 32, 0, 255, 40, 40, 2 | 4 | 8 | 16},
        {"zoom-0.3-asinh", 0.5, 0.5, 0.3, 100, 1000, 200, 150, 3 | 8 | 16},
        {"zoom-0.7", 2.25, 1.75, 0.7, 100, 1000, 120, 90, 8 | 16},
        {"zoom-1.7-off-the-image", -30, 40, 1.7, 0, 10, 64, 64, 8 | 16},
        {"zoom-fraction", 0, 0, 0.123, -1e308, 1e308, 90, 70, 0},
        {"zoom-too-small", 0.5, 0.5, 1.0 / 64, 0, 1, 10, 10, 8 | 16},
        {"zoom-too-large", 0.5, 0.5, 33, 0, 1, 10, 10, 8 | 16},
        {"zoom-nan", 0.5, 0.5, kNaN, 0, 1, 10, 10, 8 | 16},
        {"origin-huge", 1e300, -1e300, 0.5, 0, 1, 30, 30, 8 | 16},
        {"cuts-nan-inf", 0.5, 0.5, 1, kNaN, kInf, 30, 30, 8 | 16},
        {"cuts-equal", 0.5, 0.5, 0.25, 1, 1, 30, 30, 8 | 16},
        {"empty-view", 0.5, 0.5, 1, 0, 1, 0, 0, 8 | 16},
    };
    for (const auto& v : views) {
        // The braces give every field a defined value before the ones below are set.
        korimo::fuzz::TRenderParameters p{};
        Put(p.originX, v.x);
        Put(p.originY, v.y);
        Put(p.zoom, v.zoom);
        Put(p.low, v.low);
        Put(p.high, v.high);
        p.width = v.width;
        p.height = v.height;
        p.kind = v.kind;
        p.outsideIndex = 7;
        WriteCoreSeeds(dir, v.name, p);
    }
}

void StretchSeeds(const fs::path& dir) {
    const double floatMax = std::numeric_limits<float>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Kind 0xE0 has 7 in its top three bits, so the given cuts are used; 0x21, 0x42 and 0x80 have
    // 1, 2 and 4 there. The cuts aim at the arithmetic between them: infinity minus infinity is
    // not a number, 1 divided by the smallest subnormal overflows, and 1e19 exceeds a signed
    // 64-bit integer. 101 lies among the star image's values, -1e6 below them all.
    const struct {
        const char* name;
        double low, high;
        std::uint8_t kind;
    } cuts[] = {
        // Bits 5-7 of the kind: 7 the given cuts through the mapping, 0..4 a rule's.
        {"float-extremes", -floatMax, floatMax, 0xE0},
        {"1e308", -1e308, 1e308, 0xE1},
        {"double-extremes", std::numeric_limits<double>::lowest(),
         std::numeric_limits<double>::max(), 0xE2},
        {"nan-low", kNaN, 10, 0xE3},
        {"infinities", -kInf, kInf, 0xE4},
        {"inf-equal", kInf, kInf, 0xE8},
        {"subnormal", 0, tiny, 0xE5},
        {"subnormal-pair", tiny, 3 * tiny, 0xE6},
        {"low-above-high", 1000, 100, 0xF0},
        {"equal-inside", 101, 101, 0xE8},
        {"equal-beside", -1e6, -1e6, 0xE8 | 4},
        {"1e19", -1e19, 1e19, 0xE0},
        {"minmax-rule", 100, 1000, 0x03},
        {"zscale-rule", 100, 1000, 0x21},
        {"percentile-rule", 100, 1000, 0x42},
        {"preview-rule", 100, 1000, 0x80},
    };
    // c has to be a reference, since its address is compared with that of the first entry; a copy
    // would never match. Whichever entry stands first gets every image.
    for (const auto& c : cuts) {
        korimo::fuzz::TStretchParameters p{};
        Put(p.low, c.low);
        Put(p.high, c.high);
        p.kind = c.kind;
        p.bins = 300;
        p.previewLow = 37;
        p.previewHigh = 30000;
        // Every image for the first cuts, a few kinds of values for the others: a run of the
        // mapping takes long enough under the sanitizers.
        if (&c == &cuts[0]) {
            WriteCoreSeeds(dir, c.name, p);
        } else {
            WriteCoreSeeds(dir, c.name, p,
                           {"star-typ32", "star-typ9", "specials-typ32", "one-value-typ32",
                            "whole-floats-typ34", "nothing-finite-typ32"});
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: korimo-fuzz-seeds DIR\n");
        return 2;
    }
    const fs::path root = argv[1];
    const struct {
        const char* name;
        void (*make)(const fs::path&);
    } targets[] = {
        {"view", ViewSeeds},     {"header_texts", HeaderSeeds},   {"preview", PreviewSeeds},
        {"export", ExportSeeds}, {"statistics", StatisticsSeeds}, {"star", StarSeeds},
        {"render", RenderSeeds}, {"stretch", StretchSeeds}};
    for (const auto& t : targets) {
        // Deletes the target's directory with all it holds, including inputs a fuzz run may have
        // added, so that seeds since renamed or dropped do not linger. Other entries of DIR are
        // left alone. Both calls throw on failure, and nothing here catches that, so the program
        // ends.
        fs::remove_all(root / t.name);
        fs::create_directories(root / t.name);
        t.make(root / t.name);
    }
    return 0;
}
