/*
 * Draws a histogram and lets the mouse move two cuts across it. ValueAt and XOf convert between
 * pixels and values by way of first_, last_ and the widget's width, and both painting and dragging
 * rely on them. A press picks a marker in dragging_, moves go to DragTo, and the release reports
 * the final place. SetCuts raises no event, so a listener may call it from OnCutsDragged without
 * starting a loop.
 */
#include "vcl/histogram_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace korimo::vcl {

namespace {

const QColor kBackground(32, 32, 32);
const QColor kBars(190, 190, 190);
const QColor kLowMarker(80, 150, 255);
const QColor kHighMarker(255, 90, 80);

}  // namespace

THistogramView::THistogramView(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(60);
    setCursor(Qt::SizeHorCursor);
}

void THistogramView::SetHistogram(std::vector<std::int64_t> counts, double first, double last) {
    counts_ = std::move(counts);
    first_ = first;
    // XOf divides by the difference, so it must stay above 0: a range of 5 to 5 becomes 5 to 6.
    last_ = last > first ? last : first + 1;
    update();
}

void THistogramView::SetCuts(double low, double high) {
    low_ = low;
    high_ = high;
    update();
}

// With values 0 to 1000 on a widget 200 pixels wide, x = 50 gives 250. A width of 0 counts as 1 to
// avoid a division by zero.
double THistogramView::ValueAt(double x) const {
    return first_ + x / std::max(1, width()) * (last_ - first_);
}

double THistogramView::XOf(double value) const {
    return (value - first_) / (last_ - first_) * width();
}

void THistogramView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    const int h = height();
    if (!counts_.empty()) {
        // Starting at 1 keeps top above 0 when all bins are empty.
        std::int64_t most = 1;
        for (const std::int64_t c : counts_) most = std::max(most, c);
        const double top = std::log1p(static_cast<double>(most));
        const double binWidth = static_cast<double>(width()) / static_cast<double>(counts_.size());
        QPainterPath bars;
        for (std::size_t i = 0; i < counts_.size(); ++i) {
            if (counts_[i] == 0) continue;
            // With h = 102 and a largest count of 999, a count of 9 gives 100 * ln 10 / ln 1000,
            // about 33 pixels. log1p keeps a count of 1 visible, where a plain logarithm would
            // give 0.
            const double bar = (h - 2) * std::log1p(static_cast<double>(counts_[i])) / top;
            bars.addRect(QRectF(static_cast<double>(i) * binWidth, h - bar, binWidth, bar));
        }
        painter.fillPath(bars, kBars);
    }
    const auto marker = [&](double value, const QColor& colour) {
        // A cut beyond the range stays at the edge, one pixel inside so that the two pixel wide
        // line is seen whole.
        const double x = std::clamp(XOf(value), 1.0, width() - 1.0);
        painter.setPen(QPen(colour, 2));
        painter.drawLine(QPointF(x, 0), QPointF(x, h));
        painter.setBrush(colour);
        painter.drawPolygon(QPolygonF({QPointF(x - 5, 0), QPointF(x + 5, 0), QPointF(x, 7)}));
    };
    if (counts_.empty()) return;  // no histogram, no cuts to show on it
    marker(low_, kLowMarker);
    marker(high_, kHighMarker);
}

void THistogramView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const double x = event->position().x();
    // The nearer marker; at equal distance the one on the side the press lies on.
    const double toLow = std::abs(x - std::clamp(XOf(low_), 1.0, width() - 1.0));
    const double toHigh = std::abs(x - std::clamp(XOf(high_), 1.0, width() - 1.0));
    // When both markers lie at pixel 80, a press at 70 takes the low one and a press at 90 the
    // high one, so they can be pulled apart again.
    dragging_ = toLow < toHigh || (toLow == toHigh && x < XOf(low_)) ? TMarker::Low : TMarker::High;
    DragTo(x, false);
}

void THistogramView::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ != TMarker::None) DragTo(event->position().x(), false);
}

void THistogramView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ == TMarker::None) return;
    DragTo(event->position().x(), true);
    // Reset only after DragTo, which chooses the cut by dragging_ and would take None for the high
    // one.
    dragging_ = TMarker::None;
}

void THistogramView::DragTo(double x, bool finished) {
    // The mouse may leave the widget during a drag; the clamp keeps the cut within first_ to
    // last_.
    const double value = ValueAt(std::clamp(x, 0.0, static_cast<double>(width())));
    (dragging_ == TMarker::Low ? low_ : high_) = value;
    update();
    if (OnCutsDragged) OnCutsDragged(low_, high_, finished);
}

}  // namespace korimo::vcl
