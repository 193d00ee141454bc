/*
 * Shows a picture that can be zoomed, panned and marked, asking OnRender for the palette indices
 * of the visible part. The view is an origin, the image point at the viewport's top left corner,
 * and a zoom in device pixels per image pixel. Methods that move the view set these, then call
 * Settle to limit them and adjust the scroll bars, then Changed to repaint and tell the listener.
 * Painting reuses the last coloured picture until the view changes or Redraw marks it stale.
 */
#include "vcl/picture_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <future>

namespace korimo::vcl {

namespace {

// The wheel's zoom: a factor of two every four notches.
constexpr double kWheelNotch = 120;
constexpr double kNotchesPerDoubling = 4;

// From this many device pixels on, the picture is coloured on two threads.
constexpr std::size_t kTwoThreadsFrom = std::size_t{1} << 18;

// A press and release closer than this (logical pixels) are a click, not a drag.
constexpr double kClickSlack = 3;

const QColor kBackground(48, 48, 48);

double LimitZoom(double zoom) {
    return std::clamp(zoom, kPictureMinZoom, kPictureMaxZoom);
}

// Exact comparison is enough: an unchanged view yields the very same numbers again.
bool SameRequest(const TPictureRequest& a, const TPictureRequest& b) {
    return a.originX == b.originX && a.originY == b.originY && a.zoom == b.zoom &&
           a.width == b.width && a.height == b.height;
}

}  // namespace

TPictureView::TPictureView(QWidget* parent) : QAbstractScrollArea(parent) {
    // Moves without a pressed button must arrive too, for OnPointerMoved.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::CrossCursor);
    // Qt no longer clears the viewport before painting, so paintEvent has to cover every pixel
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    for (int i = 0; i < 256; ++i) colours_.append(qRgb(i, i, i));
}

void TPictureView::SetPictureSize(int width, int height) {
    // Read before the new size is stored. A first picture is fitted; a later one keeps zoom and
    // origin unless the view is still in its fitted state.
    const bool first = width_ == 0 || height_ == 0;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    if (first || fitted_) {
        Fit();
    } else {
        Settle();
    }
    Redraw();
    Changed();
}

// DrawPicture looks colours up by a byte index without a check, so a short table is filled up to
// 256 entries with black. The stored picture holds finished colours and must be made anew.
void TPictureView::SetColourTable(const QList<QRgb>& colours) {
    colours_ = colours;
    while (colours_.size() < 256) colours_.append(qRgb(0, 0, 0));
    Redraw();
}

void TPictureView::SetMessage(const QString& text) {
    message_ = text;
    viewport()->update();
}

// Needed when the picture's content or colours change while the view does not; a plain update
// would paint the stored picture again.
void TPictureView::Redraw() {
    stale_ = true;
    viewport()->update();
}

double TPictureView::DeviceRatio() const {
    return viewport()->devicePixelRatioF();
}

double TPictureView::ViewWidth() const {
    return viewport()->width() * DeviceRatio();
}

double TPictureView::ViewHeight() const {
    return viewport()->height() * DeviceRatio();
}

TPictureRequest TPictureView::Request() const {
    TPictureRequest request;
    request.zoom = zoom_;
    // Rounded up so that a partly covered last column is rendered too: 101 logical pixels at a
    // ratio of 1.25 are 126.25 device pixels, hence 127.
    request.width = static_cast<int>(std::ceil(ViewWidth()));
    request.height = static_cast<int>(std::ceil(ViewHeight()));
    request.originX = originX_;
    request.originY = originY_;
    return request;
}

// Turns logical viewport pixels into image coordinates. With origin 10, ratio 2 and zoom 4, x = 20
// gives 10 + 20 * 2 / 4 = 20; ViewportPoint goes the other way.
QPointF TPictureView::ImagePoint(QPointF at) const {
    const TPictureRequest r = Request();
    const double ratio = DeviceRatio();
    return {r.originX + at.x() * ratio / zoom_, r.originY + at.y() * ratio / zoom_};
}

QPointF TPictureView::ViewportPoint(QPointF image) const {
    const TPictureRequest r = Request();
    const double ratio = DeviceRatio();
    return {(image.x() - r.originX) * zoom_ / ratio, (image.y() - r.originY) * zoom_ / ratio};
}

// Keeps the centre of the view on the image, whose pixel centres have whole numbers from 1, so
// that it spans 0.5 to size + 0.5. With size 1000, zoom 2 and a view of 800, half is 200; an
// origin of -300 puts the centre at -100, which becomes 0.5, and the origin becomes -199.5.
void TPictureView::Settle() {
    const auto settleAxis = [this](double& origin, int size, double view, QScrollBar* bar) {
        // The bar's signals go on (the scroll area shows or hides the bar by its range); what
        // its value tells scrollContentsBy while settling_ is ignored.
        const double content = size * zoom_;
        const double half = view / (2 * zoom_);
        const double centre = std::clamp(origin + half, 0.5, size + 0.5);
        origin = centre - half;
        if (size == 0 || content <= view) {
            bar->setRange(0, 0);
            return;
        }
        // The bar's value stands for the centre of the view, not its edge, so the range is the
        // whole content without a page taken off.
        bar->setRange(0, static_cast<int>(std::lround(content)));
        bar->setPageStep(std::max(1, static_cast<int>(std::lround(view))));
        bar->setSingleStep(std::max(1, static_cast<int>(std::lround(view / 20))));
        bar->setValue(static_cast<int>(std::lround((centre - 0.5) * zoom_)));
    };
    // Setting a range can show or hide a bar, which resizes the viewport and may enter Settle
    // again through resizeEvent. Only the outermost call clears the flag.
    const bool outer = !settling_;
    settling_ = true;
    settleAxis(originX_, width_, ViewWidth(), horizontalScrollBar());
    settleAxis(originY_, height_, ViewHeight(), verticalScrollBar());
    if (outer) settling_ = false;
}

QPointF TPictureView::Centre() const {
    return {originX_ + ViewWidth() / (2 * zoom_), originY_ + ViewHeight() / (2 * zoom_)};
}

// Uses the current zoom, so a new zoom has to be set first. Nothing is limited here.
void TPictureView::CentreAt(double x, double y) {
    originX_ = x - ViewWidth() / (2 * zoom_);
    originY_ = y - ViewHeight() / (2 * zoom_);
}

void TPictureView::Changed() {
    viewport()->update();
    if (OnViewChanged) OnViewChanged();
}

void TPictureView::ZoomAt(double zoom, QPointF at) {
    // The image point under the cursor is taken with the old zoom and put back under it with the
    // new one. From origin 0 and zoom 1, zooming to 2 at x = 100 with ratio 1 gives origin 50.
    // Settle may still shift it near the border.
    const QPointF fixed = ImagePoint(at);
    zoom_ = LimitZoom(zoom);
    const double ratio = DeviceRatio();
    originX_ = fixed.x() - at.x() * ratio / zoom_;
    originY_ = fixed.y() - at.y() * ratio / zoom_;
    fitted_ = false;
    Settle();
    Changed();
}

void TPictureView::SetZoom(double zoom) {
    ZoomAt(zoom, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void TPictureView::ZoomIn() {
    // Goes to the next power of two: 3 becomes 4, and 4 becomes 8. The small addend lets a zoom
    // that rounding left just under 4 count as 4, so the step is not lost. ZoomOut mirrors this.
    SetZoom(std::exp2(std::floor(std::log2(zoom_) + 1e-9) + 1));
}

void TPictureView::ZoomOut() {
    SetZoom(std::exp2(std::ceil(std::log2(zoom_) - 1e-9) - 1));
}

void TPictureView::Fit() {
    // Stays set until the user or the program moves the view, so that resizing fits the picture
    // again.
    fitted_ = true;
    if (width_ > 0 && height_ > 0 && ViewWidth() > 0 && ViewHeight() > 0) {
        // The smaller ratio lets both sides fit: 1000 by 500 in a view of 800 by 600 gives the
        // lesser of 0.8 and 1.2.
        zoom_ = LimitZoom(std::min(ViewWidth() / width_, ViewHeight() / height_));
    }
    CentreAt(0.5 + width_ / 2.0, 0.5 + height_ / 2.0);
    Settle();
    Changed();
}

void TPictureView::SetView(double zoom, QPointF centre) {
    zoom_ = LimitZoom(zoom);
    CentreAt(centre.x(), centre.y());
    fitted_ = false;
    Settle();
    Changed();
}

void TPictureView::Pan(double dx, double dy) {
    const double ratio = DeviceRatio();
    // The picture follows the pointer, so the origin moves the opposite way: 10 pixels to the
    // right at ratio 2 and zoom 4 take 5 from it.
    originX_ -= dx * ratio / zoom_;
    originY_ -= dy * ratio / zoom_;
    fitted_ = false;
    Settle();
    Changed();
}

void TPictureView::SetMarks(std::vector<TPictureMark> marks) {
    marks_ = std::move(marks);
    // Marks are painted over the stored picture, so OnRender is not needed again.
    viewport()->update();
}

QImage TPictureView::Shown() {
    return viewport()->grab().toImage();
}

// Has OnRender fill indices_ row by row and return the rectangle, in device pixels, that shows the
// image; only that part is coloured into picture_.
void TPictureView::DrawPicture() {
    const TPictureRequest request = Request();
    const std::size_t count =
        static_cast<std::size_t>(request.width) * static_cast<std::size_t>(request.height);
    indices_.resize(count);
    QRect shown;
    if (OnRender) shown = OnRender(request, indices_);
    // The callback could have resized the buffer. The row arithmetic below relies on its size, so
    // a wrong one counts as nothing shown.
    if (indices_.size() != count) {
        indices_.assign(count, 0);
        shown = QRect();
    }
    // Clipped to the request, since a larger rectangle would read outside indices_.
    shown = shown.intersected(QRect(0, 0, request.width, request.height));
    // The picture holds the device pixels that show the image; the rest is painted as the
    // background.
    shown_ = shown;
    if (picture_.width() != shown.width() || picture_.height() != shown.height()) {
        picture_ = shown.isEmpty() ? QImage()
                                   : QImage(shown.width(), shown.height(), QImage::Format_RGB32);
    }
    if (!shown.isEmpty()) {
        const QRgb* colours = colours_.constData();
        uchar* lines = picture_.bits();  // detached here, before the rows are shared out
        const qsizetype stride = picture_.bytesPerLine();
        const auto colourRows = [&](int from, int to) {
            for (int y = from; y < to; ++y) {
                auto* out = reinterpret_cast<QRgb*>(lines + (y - shown.top()) * stride);
                const std::uint8_t* in =
                    indices_.data() + static_cast<std::size_t>(y) * request.width + shown.left();
                for (int x = 0; x < shown.width(); ++x) out[x] = colours[in[x]];
            }
        };
        // A large picture is coloured in two halves at once.
        const std::size_t pixels =
            static_cast<std::size_t>(shown.width()) * static_cast<std::size_t>(shown.height());
        if (pixels < kTwoThreadsFrom) {
            colourRows(shown.top(), shown.bottom() + 1);
        } else {
            // With top 10 and height 5 the middle is 12: this thread colours rows 10 and 11, the
            // other 12 to 14. The halves share no row, so no lock is needed.
            const int middle = shown.top() + shown.height() / 2;
            auto lower =
                std::async(std::launch::async, [&] { colourRows(middle, shown.bottom() + 1); });
            colourRows(shown.top(), middle);
            // The other thread uses local variables by reference, so it must end before they do.
            lower.get();
        }
    }
    picture_.setDevicePixelRatio(DeviceRatio());
    // Remembered so that paintEvent can tell whether the view has changed since.
    drawn_ = request;
    stale_ = false;
}

void TPictureView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!message_.isEmpty() || width_ == 0 || height_ == 0) {
        painter.fillRect(viewport()->rect(), kBackground);
        painter.setPen(Qt::white);
        painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12),
                         Qt::AlignCenter | Qt::TextWordWrap, message_);
        return;
    }
    if (stale_ || !SameRequest(Request(), drawn_)) DrawPicture();
    const double ratio = DeviceRatio();
    const QRectF place(shown_.left() / ratio, shown_.top() / ratio, shown_.width() / ratio,
                       shown_.height() / ratio);
    // The background fills every logical pixel the picture does not cover wholly, the picture
    // is drawn over it at its device pixels: at a fractional scale no device pixel is left
    // unpainted and none of the picture's is painted over.
    const QRect inner(
        QPoint(static_cast<int>(std::ceil(place.left())), static_cast<int>(std::ceil(place.top()))),
        QPoint(static_cast<int>(std::floor(place.right())) - 1,
               static_cast<int>(std::floor(place.bottom())) - 1));
    // At a ratio of 1.25, a picture 101 device pixels wide ends at 80.8. inner then covers columns
    // 0 to 79, and column 80 gets the background before the picture is drawn over part of it.
    QRegion around(viewport()->rect());
    around -= inner;
    for (const QRect& part : around) painter.fillRect(part, kBackground);
    if (!picture_.isNull()) painter.drawImage(place.topLeft(), picture_);

    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const TPictureMark& mark : marks_) {
        QPen pen(mark.colour);
        pen.setWidthF(1.5);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The corners are converted at every paint, so marks follow the view while their line
        // width stays the same.
        const QRectF area(ViewportPoint(mark.area.topLeft()),
                          ViewportPoint(mark.area.bottomRight()));
        switch (mark.shape) {
            case TPictureMark::TShape::Rectangle:
                painter.drawRect(area);
                break;
            case TPictureMark::TShape::Circle:
                painter.drawEllipse(area);
                break;
            case TPictureMark::TShape::Cross: {
                const QPointF c = area.center();
                painter.drawLine(QPointF(area.left(), c.y()), QPointF(area.right(), c.y()));
                painter.drawLine(QPointF(c.x(), area.top()), QPointF(c.x(), area.bottom()));
                break;
            }
        }
    }
}

void TPictureView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (fitted_) {
        Fit();
    } else {
        Settle();
        Changed();
    }
}

void TPictureView::scrollContentsBy(int, int) {
    // Bar values set by Settle are rounded; taking them back would shift the view and end its
    // fitted state.
    if (settling_) return;
    const double content = width_ * zoom_;
    const QPointF centre = Centre();
    // Reverses the value set in Settle: 400 at zoom 2 means centre 200.5. On an axis where the
    // whole picture fits, the bar is fixed at 0 and says nothing, so the old centre stays.
    CentreAt(
        content > ViewWidth() ? 0.5 + horizontalScrollBar()->value() / zoom_ : centre.x(),
        height_ * zoom_ > ViewHeight() ? 0.5 + verticalScrollBar()->value() / zoom_ : centre.y());
    fitted_ = false;
    Changed();
}

void TPictureView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / kWheelNotch;
    if (notches != 0 && width_ > 0) {
        // One notch zooms by 2 to the power 1/4, about 1.19. Devices that send parts of a notch
        // zoom in smaller steps.
        ZoomAt(zoom_ * std::exp2(notches / kNotchesPerDoubling), event->position());
    }
    event->accept();
}

void TPictureView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || width_ == 0) {
        event->ignore();
        return;
    }
    dragFrom_ = dragLast_ = event->position();
    if (event->modifiers() & Qt::ShiftModifier) {
        drag_ = TDrag::Rectangle;
    } else if (event->modifiers() & Qt::ControlModifier) {
        // With Ctrl nothing is dragged; the release decides whether it was a click on a point.
        drag_ = TDrag::None;
    } else {
        drag_ = TDrag::Pan;
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void TPictureView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (drag_ == TDrag::Pan) {
        // Pan takes the step since the last move, so dragLast_ advances with each event, while
        // dragFrom_ stays as the rectangle's corner. Panning comes before OnPointerMoved, which
        // thus gets the point under the new view.
        Pan(at.x() - dragLast_.x(), at.y() - dragLast_.y());
    } else if (drag_ == TDrag::Rectangle && OnRectangleDragged) {
        OnRectangleDragged(ImagePoint(dragFrom_), ImagePoint(at), false);
    }
    dragLast_ = at;
    if (OnPointerMoved && width_ > 0) OnPointerMoved(ImagePoint(at));
    event->accept();
}

void TPictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    // Kept aside and reset before the callbacks run, so that they find no drag in progress.
    const TDrag drag = drag_;
    drag_ = TDrag::None;
    viewport()->setCursor(Qt::CrossCursor);
    const QPointF moved = at - dragFrom_;
    // A shift of 2 by 2 pixels is about 2.8 and still a click; 3 by 1 is about 3.2 and is not.
    const bool click = std::hypot(moved.x(), moved.y()) <= kClickSlack;
    if (drag == TDrag::Rectangle && OnRectangleDragged) {
        OnRectangleDragged(ImagePoint(dragFrom_), ImagePoint(at), true);
    } else if (drag == TDrag::None && click && (event->modifiers() & Qt::ControlModifier) &&
               OnPointClicked && width_ > 0) {
        OnPointClicked(ImagePoint(at));
    }
    event->accept();
}

void TPictureView::leaveEvent(QEvent* event) {
    if (OnPointerLeft) OnPointerLeft();
    QAbstractScrollArea::leaveEvent(event);
}

void TPictureView::keyPressEvent(QKeyEvent* event) {
    // The window's own key table moves and zooms the picture; nothing is scrolled here.
    event->ignore();
}

}  // namespace korimo::vcl
