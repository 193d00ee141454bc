#include "inspect/inspect_image.h"

#include <future>

namespace korimo::inspect {

bool OpenInspectImage(const std::string& Path, TInspectImage& Image) {
    auto preview = std::async(std::launch::async, [&Path] {
        bool failed = true;
        const TPreviewRange range = ReadPreviewRange(Path, failed);
        return std::make_pair(range, failed);
    });
    TInspectImage image;
    bool loaded = false;
    try {
        loaded = LoadRawImage(Path, image.raw);
        if (loaded) image.pyramid = TPyramid(image.raw);
    } catch (...) {
        preview.wait();
        throw;
    }
    const auto [range, failed] = preview.get();
    if (!loaded || failed) return false;
    image.preview = range;
    Image = std::move(image);
    return true;
}

}  // namespace korimo::inspect
