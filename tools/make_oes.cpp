// korimo-make-oes KIND FILE COLUMNS ROWS TYP [SEED]: writes one OES file made by the demo
// generator, for the scripts and benchmarks that need images of a given size and kind of values:
//   starfield  a star field like those of the demo set
//   noise      random bytes in the pixel area, written a row at a time, for images of any size
//   flat       every pixel the value SEED (default 1): a constant image
//   sparse     the star field with two pixels of every three 0
// korimo-make-oes --help prints this usage on standard output.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "demo/demo_files.h"
#include "korimolib/oes_reader.h"
#include "rtl/atomic_file.h"

namespace {

constexpr const char* kUsage =
    "usage: korimo-make-oes starfield|noise|flat|sparse FILE COLUMNS ROWS TYP [SEED]\n"
    "  starfield  a star field like those of the demo set (SEED: its random seed, default 1)\n"
    "  noise      random bytes in the pixel area (SEED: the random seed)\n"
    "  flat       every pixel the value SEED (default 1)\n"
    "  sparse     the star field with two pixels of every three 0\n"
    "TYP: 4, 9, 32 or 34.\n";

template <typename T>
bool ParseInt(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

int Usage(std::FILE* to, int status) {
    std::fputs(kUsage, to);
    return status;
}

// The pixel area's bytes of a value of the type.
std::vector<std::uint8_t> ValueBytes(std::int32_t typ, std::uint32_t value) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(korimo::BytesPerSample(typ)));
    if (typ == 4) {
        bytes[0] = static_cast<std::uint8_t>(value);
    } else if (typ == 9) {
        const auto v = static_cast<std::int16_t>(value);
        std::memcpy(bytes.data(), &v, 2);
    } else {
        const auto v = static_cast<float>(value);
        std::memcpy(bytes.data(), &v, 4);
    }
    return bytes;
}

// The star field's header, then rows of the pixels that pixel(index) gives, a row at a time.
template <class F>
void WriteRows(const std::string& path, const korimo::demo::TStarField& field, F pixel) {
    const korimo::TOESHeader header = korimo::demo::StarFieldHeader(field);
    const std::size_t size = static_cast<std::size_t>(korimo::BytesPerSample(field.typ));
    const auto width = static_cast<std::size_t>(std::max(field.width, 0));
    std::vector<std::uint8_t> row(width * size);
    korimo::rtl::TAtomicFile file(path, korimo::rtl::TDurability::Remakeable);
    file.Open();
    file.Write(&header, sizeof header);
    for (std::int32_t y = 0; y < field.height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            std::memcpy(&row[x * size], pixel(static_cast<std::size_t>(y) * width + x), size);
        }
        file.Write(row.data(), row.size());
    }
    file.Commit(true);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h"))
        return Usage(stdout, 0);
    if (argc < 6 || argc > 7) return Usage(stderr, 2);
    const std::string kind = argv[1];
    korimo::demo::TStarField field;
    const bool known = kind == "starfield" || kind == "noise" || kind == "flat" || kind == "sparse";
    if (!known || !ParseInt(argv[3], field.width) || !ParseInt(argv[4], field.height) ||
        !ParseInt(argv[5], field.typ) || (argc == 7 && !ParseInt(argv[6], field.seed)) ||
        korimo::BytesPerSample(field.typ) == 0) {
        return Usage(stderr, 2);
    }
    try {
        if (kind == "starfield") {
            korimo::demo::WriteStarField(argv[2], field);
        } else if (kind == "noise") {
            korimo::demo::WriteNoiseImage(argv[2], field);
        } else if (kind == "flat") {
            const std::vector<std::uint8_t> value = ValueBytes(field.typ, field.seed);
            WriteRows(argv[2], field, [&](std::size_t) { return value.data(); });
        } else {
            const std::vector<std::uint8_t> stars = korimo::demo::StarFieldPixels(field);
            const std::vector<std::uint8_t> zero(4, 0);
            const auto size = static_cast<std::size_t>(korimo::BytesPerSample(field.typ));
            WriteRows(argv[2], field, [&](std::size_t i) {
                return i % 3 == 0 ? stars.data() + i * size : zero.data();
            });
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korimo-make-oes: %s\n", e.what());
        return 1;
    }
    return 0;
}
