// A histogram drawn with its counts on a logarithmic scale, and two cut markers on it that the
// mouse can drag: the low cut (blue) and the high cut (red).
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace korimo::vcl {

class THistogramView : public QWidget {
public:
    explicit THistogramView(QWidget* parent);

    // counts of equal bins from first to last (values); empty for none.
    void SetHistogram(std::vector<std::int64_t> counts, double first, double last);
    // The cuts, in the same values; either may lie outside first..last (drawn at the edge).
    void SetCuts(double low, double high);
    const std::vector<std::int64_t>& Counts() const { return counts_; }
    double Low() const { return low_; }
    double High() const { return high_; }

    // The value at x (widget pixels) and back.
    double ValueAt(double x) const;
    double XOf(double value) const;

    // A marker dragged to a new place: the cuts, and whether the drag has ended.
    std::function<void(double low, double high, bool finished)> OnCutsDragged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DragTo(double x, bool finished);

    std::vector<std::int64_t> counts_;
    double first_ = 0;
    double last_ = 1;
    double low_ = 0;
    double high_ = 1;
    enum class TMarker { None, Low, High };
    TMarker dragging_ = TMarker::None;
};

}  // namespace korimo::vcl
