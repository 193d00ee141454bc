// The image window "Bildfenster": an OES file shown whole, to be looked at closely. The stretch
// (cut rule, cuts, curve, inversion, palette) along the top; the picture, zoomable and scrollable,
// in the middle; beside it the histogram with the cuts, the statistics and the star measurement;
// below the frame shown, the pixel under the mouse and the zoom. While it is shown it follows the
// main window: each file the main window views it shows from the same reading. Everything it
// computes comes from src/inspect; its keys come from the one table of ImageTexts.h.
#pragma once

#include <QString>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "ImageTexts.h"
#include "inspect/histogram.h"
#include "inspect/inspect_image.h"
#include "inspect/renderer.h"
#include "inspect/star.h"
#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/histogram_view.h"
#include "vcl/input_controls.h"
#include "vcl/picture_view.h"
#include "view/file_view.h"

class QLabel;
class QMessageBox;
class QTimer;

namespace korimo {

struct TImageFrame;

class TImageForm : public vcl::TForm {
public:
    TImageForm();
    ~TImageForm() override;

    vcl::TComboBox* CutRuleBox;
    vcl::TEdit* LowEdit;
    vcl::TEdit* HighEdit;
    vcl::TComboBox* CurveBox;
    vcl::TCheckBox* InvertBox;
    vcl::TComboBox* PaletteBox;
    vcl::TPictureView* Picture;
    vcl::THistogramView* Histogram;
    vcl::TTextPanel* StatisticsPanel;
    vcl::TTextPanel* StarPanel;
    QLabel* FrameLabel;  // the status line: the frame shown
    QLabel* PixelLabel;  // the pixel under the mouse and its value
    QLabel* ZoomLabel;

    // The window is shown, so the main window hands it what it views.
    bool Following() const { return isVisible(); }
    // Shows the window with the file at path, read here (path: bytes, as the file system names
    // it). A file the window already shows is not read again.
    void OpenFile(const std::string& path);
    // Shows what the main window's view of path has read with the pixels kept (loaded's pixels
    // are taken over); a file that view did not read whole is read here as OpenFile does, so
    // that the window tells why it cannot show it, or shows it (it takes every OES file).
    void ShowViewed(const std::string& path, view::TLoadedFile& loaded);
    // Does what a key of the table does.
    void Run(TImageCommand command);

    // What the window shows: the path of the frame shown (empty when none), whether that is the
    // marked frame, the stretch, the cut rule.
    std::string ShownPath() const;
    bool ShowsMarkedFrame() const { return showsMarked_; }
    const inspect::TStretch& Stretch() const { return stretch_; }
    inspect::TCutRule CutRule() const { return rule_; }
    // Waits for the statistics and the histogram being made for the frames held and shows them.
    void FinishWork();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void BuildLayout();
    void ConnectKeys();
    void ReadSettings();
    void SaveSettings() const;
    void SettingsChanged();

    // Frames.
    std::shared_ptr<TImageFrame> ShownFrame() const;
    void Load(const std::string& path);
    void Show(std::shared_ptr<TImageFrame> frame, bool keepMarks);
    void ShowMessage(const std::string& text);
    void DropFrames();
    void Step(int direction);
    void StartCounting(const std::shared_ptr<TImageFrame>& frame);
    // The values of the frame whose image is raw are counted.
    void WorkDone(const inspect::TRawImage* raw);

    // The stretch.
    inspect::TCuts RuleCuts(const std::shared_ptr<TImageFrame>& frame, inspect::TCutRule rule);
    void RuleChosen();
    void CutsTyped();
    void SetCuts(inspect::TCuts cuts, bool histogramAgain);
    void StretchChanged();
    void RequestHistogram();

    // The picture.
    QRect Render(const vcl::TPictureRequest& request, std::vector<std::uint8_t>& indices);
    void PointerMoved(QPointF image);
    void ShowPixel();
    void MeasureStarAt(QPointF image);
    void RectangleDragged(QPointF from, QPointF to, bool finished);
    void ClearMarks();
    void UpdateMarks();
    void UpdateStatistics();
    void UpdateStatusLine();

    // Out of the window.
    void CopyView();
    void SaveView();
    void SaveImage();
    void ShowHelp();

    std::shared_ptr<TImageFrame> current_;
    std::shared_ptr<TImageFrame> marked_;
    bool showsMarked_ = false;
    std::string message_;   // shown instead of a picture
    std::string lastPath_;  // the file last asked for, shown or not: Page Up and Down go on from it

    inspect::TCutRule rule_ = inspect::TCutRule::Preview;
    inspect::TStretch stretch_;
    bool cutsSet_ = false;  // the manual cuts hold a value
    inspect::TPaletteKind palette_ = inspect::TPaletteKind::Tinted;
    std::unique_ptr<inspect::TGreyMapping> mapping_;
    std::int32_t mappingTyp_ = 0;
    inspect::TRendered rendered_;

    bool pointerInside_ = false;
    QPointF pointer_;  // the image point under the mouse
    bool hasStar_ = false;
    inspect::TStarResult star_;
    bool hasRectangle_ = false;
    inspect::TPixelRect rectangle_;
    inspect::TStatistics rectangleStatistics_;
    int histogramRequest_ = 0;
    QMessageBox* help_ = nullptr;
    QTimer* saveSoon_ = nullptr;
};

extern TImageForm* ImageForm;

}  // namespace korimo
