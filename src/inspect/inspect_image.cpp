#include "inspect/inspect_image.h"

#include <cmath>
#include <future>

#include "rtl/errors.h"

namespace korimo::inspect {

TCuts TInspectImage::FirstCuts() const {
    if (previewKnown) return PreviewCuts(raw.Header(), preview);
    const TCuts z = ZScaleCuts(raw, raw.Whole());
    // Nothing finite to cut: any finite cuts do, every pixel shows the non-finite colour.
    if (!std::isfinite(z.low) || !std::isfinite(z.high)) return {0, 0};
    return z;
}

namespace {

struct TPreviewRead {
    TPreviewRange range;
    bool failed = true;
    bool known = false;  // false also when the reader cannot convert a value
};

}  // namespace

bool OpenInspectImage(const std::string& Path, TInspectImage& Image) {
    auto preview = std::async(std::launch::async, [&Path] {
        TPreviewRead read;
        try {
            read.range = ReadPreviewRange(Path, read.failed);
            read.known = !read.failed;
        } catch (const rtl::EInvalidOp&) {
            // A value the reader cannot convert: the raw values are shown all the same.
            read.failed = false;
        }
        return read;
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
    const TPreviewRead read = preview.get();
    // The reader refusing a file that the raw loader took means it changed in between.
    if (!loaded || read.failed) return false;
    image.previewKnown = read.known;
    image.preview = read.range;
    Image = std::move(image);
    return true;
}

}  // namespace korimo::inspect
