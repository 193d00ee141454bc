// A scrollable, zoomable picture: an image of Width x Height pixels shown at any zoom, drawn by
// its owner into an 8-bit indexed buffer of exactly the device pixels it covers (with a colour
// table), so that it is sharp on every screen. The wheel zooms about the mouse, a drag with the
// left button pans, the scroll bars move it; a drag with Shift marks a rectangle and a click with
// Ctrl a point, both given in image coordinates.
//
// Image coordinates: x = column 1..Width, y = row 1..Height from the top; a pixel's centre lies at
// whole numbers, pixel (x, y) covering x - 0.5 .. x + 0.5. The zoom is device pixels per image
// pixel. The centre of the view stays on the image, between its first and its last pixel edge,
// so that zooming in about any point of the image keeps that point where it is; Fit centres the
// image. The scroll bars show where the view stands when the image is larger than the view.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace korimo::vcl {

inline constexpr double kPictureMinZoom = 1.0 / 32;
inline constexpr double kPictureMaxZoom = 32;

// What the view asks its owner to draw: device pixel (i, j) of the buffer, 0-based from the top
// left, covers image coordinates originX + i / zoom .. originX + (i + 1) / zoom across and likewise
// down.
struct TPictureRequest {
    double originX = 0.5;
    double originY = 0.5;
    double zoom = 1;
    int width = 0;  // device pixels
    int height = 0;
};

// A shape drawn over the picture, in image coordinates.
struct TPictureMark {
    enum class TShape { Rectangle, Circle, Cross };
    TShape shape = TShape::Rectangle;
    QRectF area;  // the rectangle's edges, the circle's box, the cross's extent
    QColor colour;
};

class TPictureView : public QAbstractScrollArea {
public:
    explicit TPictureView(QWidget* parent);

    // The image's size; 0 x 0 shows no picture. A new size keeps the zoom and the centre where
    // they fit (Fit() sets them anew); the picture is drawn again.
    void SetPictureSize(int width, int height);
    int PictureWidth() const { return width_; }
    int PictureHeight() const { return height_; }
    // The 256 colours of the indices.
    void SetColourTable(const QList<QRgb>& colours);
    // A text shown in the view's middle instead of the picture; empty to show the picture.
    void SetMessage(const QString& text);
    const QString& Message() const { return message_; }
    // Asks the owner to draw the picture again (its content changed: cuts, curve, palette).
    void Redraw();

    double Zoom() const { return zoom_; }
    // The image coordinates at the view's centre.
    QPointF Centre() const;
    // Sets the zoom (limited to kPictureMinZoom..kPictureMaxZoom) keeping the image point under at
    // (a position in the viewport, logical pixels) where it is, as far as the image's place allows.
    void ZoomAt(double zoom, QPointF at);
    // The same about the view's centre.
    void SetZoom(double zoom);
    // The next power of two above or below the zoom, about the view's centre.
    void ZoomIn();
    void ZoomOut();
    // Shows the whole image, centred, as large as it fits; a resize while fitted fits it again.
    void Fit();
    bool Fitted() const { return fitted_; }
    // Zoom and centre at once (another frame shown the same way).
    void SetView(double zoom, QPointF centre);
    // Moves the picture by logical pixels (the image follows the drag: positive dx shows more of
    // its left part).
    void Pan(double dx, double dy);

    // Between viewport positions (logical pixels) and image coordinates.
    QPointF ImagePoint(QPointF at) const;
    QPointF ViewportPoint(QPointF image) const;
    // The device pixels per logical pixel of the view's screen.
    double DeviceRatio() const;
    // The request the view makes of its size, zoom and centre.
    TPictureRequest Request() const;

    void SetMarks(std::vector<TPictureMark> marks);
    const std::vector<TPictureMark>& Marks() const { return marks_; }

    // The picture as shown, marks included, at device pixels.
    QImage Shown();

    // Draws request into indices (resized to width x height bytes, row after row) and returns
    // the device pixels that show the image (the rest is drawn in the view's background colour);
    // called when the picture must be drawn anew.
    std::function<QRect(const TPictureRequest& request, std::vector<std::uint8_t>& indices)>
        OnRender;
    // The mouse moved to an image point, or left the view.
    std::function<void(QPointF image)> OnPointerMoved;
    std::function<void()> OnPointerLeft;
    // A click with Ctrl held.
    std::function<void(QPointF image)> OnPointClicked;
    // A drag with Shift held, from one image point to another; finished on the button's release.
    std::function<void(QPointF from, QPointF to, bool finished)> OnRectangleDragged;
    // Zoom or centre changed.
    std::function<void()> OnViewChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double ViewWidth() const;  // device pixels
    double ViewHeight() const;
    // Keeps the centre on the image and the scroll bars in step.
    void Settle();
    // Puts the view's centre at (x, y).
    void CentreAt(double x, double y);
    void Changed();
    void DrawPicture();

    int width_ = 0;
    int height_ = 0;
    double zoom_ = 1;
    // The image coordinates at the view's top left edge: a view that grows or shrinks at its right
    // or bottom edge (as a scroll bar comes or goes) keeps every point of the picture in place.
    double originX_ = 0.5;
    double originY_ = 0.5;
    bool fitted_ = true;
    QList<QRgb> colours_;
    QString message_;
    std::vector<TPictureMark> marks_;

    // The picture drawn last and the request it answers.
    std::vector<std::uint8_t> indices_;
    QImage picture_;  // the device pixels of shown_
    QRect shown_;     // the device pixels that show the image
    TPictureRequest drawn_;
    bool stale_ = true;

    enum class TDrag { None, Pan, Rectangle };
    TDrag drag_ = TDrag::None;
    QPointF dragFrom_;  // viewport position of the press
    QPointF dragLast_;
    bool settling_ = false;
};

}  // namespace korimo::vcl
