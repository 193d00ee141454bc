/*
 * Turns a file into the image the window shows, by one of two routes. OpenInspectImage has the
 * file view's loader read it and passes the result to MakeInspectImage, which takes the pixels
 * over. If the loader fails with an invalid operation, the raw values are read by themselves and
 * previewKnown stays false, which sends FirstCuts to the z-scale.
 */
#include "inspect/inspect_image.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "rtl/errors.h"

namespace korimo::inspect {

TCuts TInspectImage::FirstCuts() const {
    if (previewKnown) return PreviewCuts(raw, preview);
    const TCuts z = ZScaleCuts(raw, raw.Whole());
    // Nothing finite to cut: any finite cuts do, every pixel shows the non-finite colour.
    if (!std::isfinite(z.low) || !std::isfinite(z.high)) return {0, 0};
    return z;
}

void MakeInspectImage(view::TLoadedFile& Loaded, TInspectImage& Image) {
    if (!Loaded.Read) throw std::logic_error("MakeInspectImage: the file was not read");
    // Filled as a local and moved out last, so that a throw on the way leaves Image as it was.
    TInspectImage image;
    if (!RawImageFromPixels(Loaded.Header, std::move(Loaded.Pixels), image.raw))
        throw std::logic_error("MakeInspectImage: the file read is no image");
    image.pyramid = TPyramid(image.raw);
    image.previewKnown = true;
    image.preview = {Loaded.Low, Loaded.High};
    Image = std::move(image);
}

namespace {

// A stored exception shows its type only when thrown again, so the handlers here sort it.
bool IsInvalidOp(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const rtl::EInvalidOp&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool OpenInspectImage(const std::string& Path, TInspectImage& Image, std::string* Refusal) {
    TOESHeader header{};
    view::TLoadedFile loaded;
    const view::TFileViewResult result =
        view::LoadFile(Path, header, {nullptr, view::TRecognition::OESTest, true, false}, loaded);
    if (loaded.Read) {
        MakeInspectImage(loaded, Image);
        return true;
    }
    if (result.Error && IsInvalidOp(result.Error)) {
        // A value the reader cannot convert: the raw values are shown all the same.
        TInspectImage image;
        if (!LoadRawImage(Path, image.raw)) {  // it changed meanwhile
            if (Refusal != nullptr) *Refusal = RefusalLineAfterFailedRead(Path);
            return false;
        }
        image.pyramid = TPyramid(image.raw);
        Image = std::move(image);
        return true;
    }
    // Any other error reaches the caller with its own type; only a refusal without one goes on
    // below.
    if (result.Error) std::rethrow_exception(result.Error);
    if (Refusal != nullptr && !result.MemoLines.empty()) *Refusal = result.MemoLines.front();
    return false;
}

}  // namespace korimo::inspect
