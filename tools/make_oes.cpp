// korimo-make-oes starfield|noise FILE COLUMNS ROWS TYP [SEED]: writes one OES file made by the
// demo generator: a star field like those of the demo set, or an image of noise (random bytes
// in the pixel area, written a row at a time, for images of any size).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "demo/demo_files.h"

namespace {

template <typename T>
bool ParseInt(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

int Usage() {
    std::fprintf(stderr, "usage: korimo-make-oes starfield|noise FILE COLUMNS ROWS TYP [SEED]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || argc > 7) return Usage();
    const std::string kind = argv[1];
    korimo::demo::TStarField field;
    if ((kind != "starfield" && kind != "noise") || !ParseInt(argv[3], field.width) ||
        !ParseInt(argv[4], field.height) || !ParseInt(argv[5], field.typ) ||
        (argc == 7 && !ParseInt(argv[6], field.seed))) {
        return Usage();
    }
    try {
        if (kind == "starfield")
            korimo::demo::WriteStarField(argv[2], field);
        else
            korimo::demo::WriteNoiseImage(argv[2], field);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korimo-make-oes: %s\n", e.what());
        return 1;
    }
    return 0;
}
