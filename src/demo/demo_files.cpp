/*
 * Builds synthetic star images and demo files from a seed, with no clock or outside input. A star
 * field takes two paths from one TStarField: its fields and seed become a header, and a rendered
 * sky of floats, about 1 at full scale, becomes samples in the encoding of the type. Both are then
 * written as raw bytes, header first, through an atomic output file. Header and pixel code each
 * branch on typ and must agree on sample size and value range. The noise image skips the sky,
 * while the demo set adds real positions, some files of other kinds and syncing to disk.
 */
#include "demo/demo_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <system_error>

#include "korimolib/oes_reader.h"
#include "korimolib/sky_time.h"
#include "rtl/atomic_file.h"
#include "rtl/messages.h"
#include "rtl/system_errors.h"

namespace korimo::demo {

namespace {

// A small, fast generator with a fixed sequence on every platform.
class TRandom {
public:
    // A state of 0 would stay 0 under the shifts and XORs of Next. It cannot arise: the 32-bit
    // seed changes just the lower half of the constant, and the upper half is not 0. The first
    // draw is thrown away to mix the seed in.
    explicit TRandom(std::uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ seed) { Next(); }
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Keeps the top 53 bits, as many as a double holds exactly, so the result lies in 0 to 1 with
    // 1 itself excluded.
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Approximately normal noise: the sum of four uniform bytes, centred and scaled to unit spread.
    double Noise() {
        const std::uint64_t r = Next();
        const int sum = static_cast<int>((r & 0xFF) + ((r >> 8) & 0xFF) + ((r >> 16) & 0xFF) +
                                         ((r >> 24) & 0xFF));
        // Four bytes average 4 * 127.5 = 510, and their spread is sqrt(4 * 65535 / 12), about
        // 147.8. The result cannot leave -3.45 .. 3.45, so the background in RenderSky stays above
        // 0.
        return (sum - 510.0) / 147.8;
    }

private:
    std::uint64_t state_;
};

struct TSpot {
    double x, y, sigma, peak;
};

// The sky in detector units (0 .. about 1): background, gradient, nebula, stars, noise.
std::vector<float> RenderSky(const TStarField& field) {
    const int w = std::max(field.width, 0);
    const int h = std::max(field.height, 0);
    std::vector<float> sky(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (sky.empty()) return sky;
    // One generator feeds background, nebula and stars in that order. An added, removed or moved
    // draw changes everything drawn after it, and so the image that belongs to a seed.
    TRandom random(field.seed);

    // Background with a gentle gradient across the field and Gaussian read noise.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double gradient = 0.04 * x / w + 0.02 * y / h;
            sky[static_cast<std::size_t>(y) * w + x] =
                static_cast<float>(0.08 + gradient + 0.006 * random.Noise());
        }
    }

    // One extended, elongated nebula.
    const double cx = w * (0.3 + 0.4 * random.Uniform());
    const double cy = h * (0.3 + 0.4 * random.Uniform());
    const double sx = w * 0.12;
    const double sy = h * 0.07;
    // The box ends four sigmas from the centre, where the Gaussian has fallen to exp(-8), about
    // 0.0003 of its peak, and is cut to the image so that the indices stay valid.
    const int x0 = std::max(0, static_cast<int>(cx - 4 * sx));
    const int x1 = std::min(w - 1, static_cast<int>(cx + 4 * sx));
    const int y0 = std::max(0, static_cast<int>(cy - 4 * sy));
    const int y1 = std::min(h - 1, static_cast<int>(cy + 4 * sy));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double u = (x - cx) / sx;
            const double v = (y - cy) / sy;
            // Three arms, wound up by the radius term, vary the brightness between 0.7 and 1.3.
            // The factor of the angle must be a whole number, or a seam would show where atan2
            // jumps from pi to -pi.
            const double swirl =
                1.0 + 0.3 * std::sin(3.0 * std::atan2(v, u) + 2.0 * std::hypot(u, v));
            sky[static_cast<std::size_t>(y) * w + x] +=
                static_cast<float>(0.12 * swirl * std::exp(-0.5 * (u * u + v * v)));
        }
    }

    // Stars: many faint, few bright, some saturated.
    const int stars = std::max(8, w * h / 2500);
    // The count follows the area: 512 x 512 pixels give 262144 / 2500 = 104 stars, and small
    // images still get 8.
    for (int i = 0; i < stars; ++i) {
        // The sixth power makes most stars faint: a draw of 0.5 gives 0.016. A peak above 1 needs
        // a draw above about 0.95, so roughly one star in twenty saturates by itself.
        const double brightness = std::pow(random.Uniform(), 6.0);
        // Braces evaluate their initializers from left to right, which fixes that x is drawn
        // before y. As arguments of an ordinary function call the two draws could swap between
        // compilers.
        const TSpot spot{random.Uniform() * w, random.Uniform() * h, 0.8 + 1.6 * brightness,
                         0.05 + 1.3 * brightness};
        // Sigma runs from 0.8 to 2.4, so the reach is 4 to 10 pixels.
        const int reach = static_cast<int>(std::ceil(4 * spot.sigma));
        for (int y = std::max(0, static_cast<int>(spot.y) - reach);
             y <= std::min(h - 1, static_cast<int>(spot.y) + reach); ++y) {
            for (int x = std::max(0, static_cast<int>(spot.x) - reach);
                 x <= std::min(w - 1, static_cast<int>(spot.x) + reach); ++x) {
                // Measured from the pixel's centre: a star at x = 10.5 is brightest in column 10.
                const double dx = x + 0.5 - spot.x;
                const double dy = y + 0.5 - spot.y;
                sky[static_cast<std::size_t>(y) * w + x] += static_cast<float>(
                    spot.peak * std::exp(-(dx * dx + dy * dy) / (2 * spot.sigma * spot.sigma)));
            }
        }
    }
    return sky;
}

// The demo site: 8 degrees east, 48.5 degrees north.
constexpr long double kSiteEastDegrees = 8;

// A right ascension in seconds of time and a declination in arc-seconds, as the header holds them.
constexpr float SecondsOfTime(int hours, int minutes, double seconds) {
    return static_cast<float>(hours * 3600 + minutes * 60 + seconds);
}
// The sign applies to the whole sum, so degrees are passed without one: -5°23'28" is -(18000 +
// 1380 + 28) = -19408. It also allows negative angles of less than one degree.
constexpr float ArcSeconds(int sign, int degrees, int minutes, double seconds) {
    return static_cast<float>(sign * (degrees * 3600 + minutes * 60 + seconds));
}

}  // namespace

void SetRemark(TOESHeader& header, int index, std::string_view text) {
    // Clearing first removes the tail of a longer earlier remark. A text that fills the line
    // leaves no terminating zero, so a reader must go by the length.
    std::memset(header.Bem[index], 0, kRemarkLength);
    std::memcpy(header.Bem[index], text.data(), std::min(text.size(), kRemarkLength));
}

TOESHeader StarFieldHeader(const TStarField& field) {
    TOESHeader header{};
    header.dx = field.width;
    header.dy = field.height;
    header.Typ = field.typ;
    // Bytes per sample, which must match what StarFieldPixels writes for the type; other types
    // share the 4 bytes of its default case.
    header.PxLen = field.typ == 4 ? 1 : (field.typ == 9 ? 2 : 4);
    header.Sign = field.typ == 9 ? 1 : 0;
    header.Status = 1;
    // Days 1 to 28 exist in every February. Seed 42 gives day 15, and the packed date 2000 * 512 +
    // 64 + 15 = 1024079, small enough for a float to hold exactly.
    const int day = 1 + static_cast<int>(field.seed % 28);
    header.YeMoDa = static_cast<float>(2000 * 512 + 2 * 32 + day);    // February 2000
    header.HoMiSe = 75907.0f + static_cast<float>(field.seed % 600);  // about 21:05
    // The site lies 8 degrees east of Greenwich. The camera system counts longitudes west
    // positive, and its clock keeps UT: StarTime is the local sidereal time of the exposure.
    const std::int64_t mjd = ModifiedJulianDay(2000, 2, day);
    header.StarTime =
        static_cast<float>(LocalSiderealSeconds(mjd, header.HoMiSe, kSiteEastDegrees));
    // Summed in long double and rounded once at the end. A float of this size moves in steps of a
    // quarter day, so the exact time has to come from HoMiSe.
    header.JulDat = static_cast<float>(static_cast<long double>(mjd) + 2400000.5L +
                                       header.HoMiSe / kSecondsPerDay);
    header.SeqNum = static_cast<std::int32_t>(field.seed);
    header.FrameNum = 1;
    header.ImagStat = 0;
    header.ImagRot = 0.25f;
    header.PxWidth = 9.0f;
    header.PxRtDiv = 1;
    header.PxRtDis = 1;
    header.Rektas = 20072.0f;  // 5h34'32"; the demo set gives each object its own position
    header.Deklin = 79215.0f;  // 22°0'15"
    header.Longitude = static_cast<float>(-kSiteEastDegrees * 3600);  // -8°0'0"
    header.Latitude = 174600.0f;                                      // 48°30'0"
    header.DispStat = 0;
    // The range must enclose the samples of typ 32, which StarFieldPixels scales to at most 1000.
    header.Maximum = field.typ == 32 ? 1000.0f : 0.0f;
    header.Minimum = field.typ == 32 ? -20.0f : 0.0f;
    header.XMax = field.width;
    header.YMax = field.height;
    header.CamStat = 3;
    header.Camera = 2;
    header.Integration = 90.5f;
    header.Transfer = 12.0f;
    header.Temperature = -25.3f;
    header.FixOffset = 100.0f;
    header.FixDynamic = 1.5f;
    header.Magic1 = kOESMagic1;
    header.Magic2 = kOESMagic2;
    SetRemark(header, 0, "Synthetische Aufnahme f\xFCr Korimo");
    SetRemark(header, 1, "Sternfeld mit Nebel, Himmelshintergrund und Rauschen");
    SetRemark(header, 2, "Filter: klar, Temperatur geregelt");
    SetRemark(header, 3, "Beobachter: Demo, Ort: Sternwarte am Wiesengrund");
    return header;
}

std::vector<std::uint8_t> StarFieldPixels(const TStarField& field) {
    const std::vector<float> sky = RenderSky(field);
    std::vector<std::uint8_t> bytes;
    switch (field.typ) {
        case 4:
            bytes.resize(sky.size());
            for (std::size_t i = 0; i < sky.size(); ++i) {
                // Clamped before the cast, as converting an out-of-range float to an integer is
                // undefined. The fraction is dropped: a background of 0.08 becomes 20.4 and is
                // stored as 20.
                bytes[i] = static_cast<std::uint8_t>(std::clamp(sky[i] * 255.0f, 0.0f, 255.0f));
            }
            break;
        case 9:
            bytes.resize(sky.size() * 2);
            for (std::size_t i = 0; i < sky.size(); ++i) {
                // The background of 0.08 becomes about 2400, and a sky above about 1.09 saturates
                // at 32767.
                const auto v =
                    static_cast<std::int16_t>(std::clamp(sky[i] * 30000.0f, -50.0f, 32767.0f));
                std::memcpy(&bytes[2 * i], &v, 2);
            }
            break;
        default: {
            // Typ 32 in physical units within Minimum..Maximum, Typ 34 in 0 .. about 2.7.
            const float scale = field.typ == 32 ? 1000.0f : 2.7f;
            bytes.resize(sky.size() * 4);
            for (std::size_t i = 0; i < sky.size(); ++i) {
                const float v = std::min(sky[i], 1.0f) * scale;
                std::memcpy(&bytes[4 * i], &v, 4);
            }
            break;
        }
    }
    return bytes;
}

namespace {

// Writes the pieces one after the other to path, through an output file that appears only when
// complete, replacing a file of that name; noted in folders to be synced when given.
void WriteFile(const std::string& path, std::initializer_list<std::string_view> pieces,
               rtl::TDurability durability, rtl::TFolderSyncs* folders = nullptr) {
    rtl::TAtomicFile file(path, durability);
    file.Open();
    for (const std::string_view piece : pieces) file.Write(piece.data(), piece.size());
    file.Commit(true, folders);
}

// The view points into the header itself and is valid only as long as that lives; the struct's
// memory layout is the layout in the file.
std::string_view BytesOf(const TOESHeader& header) {
    return {reinterpret_cast<const char*>(&header), sizeof header};
}

std::string_view BytesOf(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

void WriteStarField(const std::string& path, const TStarField& field) {
    // The temporary header and pixels live until the end of this full expression, so the views
    // stay valid throughout WriteFile. Keeping the views in a variable for a later call would
    // leave them dangling.
    WriteFile(path, {BytesOf(StarFieldHeader(field)), BytesOf(StarFieldPixels(field))},
              rtl::TDurability::Remakeable);
}

void WriteNoiseImage(const std::string& path, const TStarField& field) {
    TOESHeader header{};
    header.dx = field.width;
    header.dy = field.height;
    header.Typ = field.typ;
    header.Magic1 = kOESMagic1;
    header.Magic2 = kOESMagic2;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(std::max(field.width, 0)) *
                                  static_cast<std::size_t>(BytesPerSample(field.typ)));
    rtl::TAtomicFile file(path, rtl::TDurability::Remakeable);
    file.Open();
    file.Write(&header, sizeof header);
    TRandom random(field.seed);
    for (std::int32_t y = 0; y < field.height; ++y) {
        // One draw per byte, taken from its top eight bits; the same row buffer is refilled for
        // each line.
        for (auto& b : row) b = static_cast<std::uint8_t>(random.Next() >> 56);
        file.Write(row.data(), row.size());
    }
    file.Commit(true);
}

std::vector<std::string> WriteDemoSet(const std::string& dir) {
    std::error_code error;
    const bool made = std::filesystem::create_directories(dir, error);
    if (error) {
        throw rtl::EOutputError(rtl::SystemErrorMessage(rtl::kMsgCannotMakeFolder, error.value()));
    }
    // Each file and then the folder once are synced to the disk; the folder's own new entry too.
    rtl::TFolderSyncs folders;
    // A folder that existed already has no new entry in its parent, so the parent is noted only
    // when dir was made here.
    if (made) folders.Add(rtl::FolderOf(dir));
    std::vector<std::string> written;
    const auto write = [&](const char* name, std::initializer_list<std::string_view> pieces) {
        try {
            WriteFile((std::filesystem::path(dir) / name).string(), pieces,
                      rtl::TDurability::Durable, &folders);
        } catch (const rtl::EOutputError& e) {
            throw rtl::EOutputError(name + std::string(": ") + e.Message());
        }
        // Reached only after a successful write, so the list holds finished files in the order
        // written.
        written.emplace_back(name);
    };
    struct TDemo {
        const char* name;
        TStarField field;
        float rektas;  // seconds of time
        float deklin;  // arc-seconds
    };
    // Each object at its J2000 position as SIMBAD (CDS, Strasbourg) gives it.
    const TDemo demos[] = {
        {"m13-kugelsternhaufen.oes",
         {192, 165, 34, 13},
         SecondsOfTime(16, 41, 41.63),
         ArcSeconds(+1, 36, 27, 40.75)},
        {"m42-orionnebel.oes",
         {384, 256, 32, 42},
         SecondsOfTime(5, 35, 17.3),
         ArcSeconds(-1, 5, 23, 28)},
        {"m51-strudelgalaxie.oes",
         {512, 512, 9, 51},
         SecondsOfTime(13, 29, 52.7),
         ArcSeconds(+1, 47, 11, 43)},
        {"ngc7000-nordamerika.oes",
         {765, 510, 4, 7000},
         SecondsOfTime(20, 59, 17.1),
         ArcSeconds(+1, 44, 31, 44)},
        {"m27-hantelnebel.oes",
         {256, 256, 9, 27},
         SecondsOfTime(19, 59, 36.34),
         ArcSeconds(+1, 22, 43, 16.09)},
    };
    for (const auto& demo : demos) {
        // The seed, here the object's catalogue number, also sets date, time and sequence number;
        // just the position is replaced, before the bytes are viewed.
        TOESHeader header = StarFieldHeader(demo.field);
        header.Rektas = demo.rektas;
        header.Deklin = demo.deklin;
        write(demo.name, {BytesOf(header), BytesOf(StarFieldPixels(demo.field))});
    }

    write("aufnahme.fts",
          {"SIMPLE  =                    T / Standard-FITS\r\nBITPIX  =                   16\r\n"});

    std::vector<std::uint8_t> st4(31872);
    TRandom random(4);
    for (auto& b : st4) b = static_cast<std::uint8_t>(random.Next());
    write("bild.st4", {BytesOf(st4)});

    write("notizen.txt", {"Beobachtungsnotizen\r\nHimmel klar, Seeing gut.\r\n"});

    // Runs after the last file has been committed. Failures come back as a list, and the first one
    // is raised, so the names are returned only when every folder was synced.
    const auto failures = folders.SyncAll();
    if (!failures.empty()) throw rtl::EOutputError(failures.front().Reason);
    return written;
}

}  // namespace korimo::demo
