// Sizes, positions, captions, fonts and colours of the three windows, and the tab order.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QPalette>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "IntroUnit.h"
#include "MainUnit.h"
#include "OESUnit.h"
#include "vcl/text.h"
#include "view/header_texts.h"
#include "windows_fixture.h"

namespace korimo {
namespace {

using LayoutTest = testing::WindowsTest;

const QColor kBlack(0, 0, 0);
const QColor kTeal(0x00, 0x80, 0x80);
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kBlue(0x00, 0x00, 0xFF);

// Labels, buttons and windows keep their text in different places, so the type is tried in turn; a
// widget that is neither label nor button falls through to its window title, which is empty unless
// one was set.
QString TextOf(const QWidget& widget) {
    if (const auto* label = dynamic_cast<const vcl::TLabel*>(&widget)) return label->Caption();
    if (const auto* button = dynamic_cast<const QPushButton*>(&widget)) return button->text();
    return widget.windowTitle();
}

// Form is copied from a global window pointer when the row is built, so such a table can only be
// filled while the windows exist; that is why it stands inside the test and not at namespace
// scope.
struct TFormCase {
    const char* Name;
    vcl::TForm* Form;
    QSize ClientSize;
    const char* Caption;  // UTF-8
    bool StaysOnTop;
    std::optional<QColor> Background;  // none: the desktop's colour for dialogs
    // Compared with pixelSize(), so the value is in pixels, not in points.
    int FontHeight;
};

struct TControlCase {
    const char* Name;
    QWidget* Control;
    // Position within the parent widget and size, in the order x, y, width, height, as geometry()
    // reports them.
    QRect Bounds;
    const char* Text;  // UTF-8; nullptr: the control shows no caption of its own
    const char* Face;
    int Height;
    bool Bold;
    // The text colour; which palette role it is read from depends on the kind of control.
    QColor Color;
};

TEST_F(LayoutTest, WindowsAndControlsStandWhereTheyBelongWithTheirCaptionsFontsAndColours) {
    const std::vector<TFormCase> forms{
        {"main window", HauptForm, {638, 479}, "OES-Fileviewer für Windows", false, kTeal, 13},
        {"header dialog", OESForm, {520, 343}, "", true, std::nullopt, 11},
        {"intro", Intro, {404, 189}, "Intro", true, kSilver, 13},
    };
    for (const TFormCase& c : forms) {
        SCOPED_TRACE(c.Name);
        // Size, minimum and maximum must agree: with all three equal the window has its designed
        // size and cannot be resized, which the fixed control positions below rely on.
        EXPECT_EQ(c.Form->size(), c.ClientSize);
        EXPECT_EQ(c.Form->minimumSize(), c.ClientSize);
        EXPECT_EQ(c.Form->maximumSize(), c.ClientSize);
        EXPECT_EQ(c.Form->windowTitle(), QString::fromUtf8(c.Caption));
        EXPECT_TRUE(c.Form->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(c.Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.StaysOnTop);
        // The header dialog's row holds no colour, so dereferencing without this check would be
        // undefined for it.
        if (c.Background) {
            EXPECT_EQ(c.Form->palette().color(QPalette::Window), *c.Background);
        }
        EXPECT_EQ(c.Form->font().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(c.Form->font().pixelSize(), c.FontHeight);
        EXPECT_EQ(c.Form->palette().color(QPalette::WindowText), kBlack);
    }
    EXPECT_EQ(OESForm->HelpContext(), 1047);

    const char* sans = "MS Sans Serif";
    const char* serif = "Times New Roman";
    // The rectangles depend on each other. In the main window Bild ends at y 40 + 289 = 329 and
    // the memo starts at 336; the memo ends at 336 + 137 = 473, level with the lower button at 424
    // + 49 = 473. Moving one control usually means adjusting its neighbours' rows too.
    const std::vector<TControlCase> controls{
        {"Bild", HauptForm->Bild, {272, 40, 361, 289}, nullptr, sans, 13, false, kBlack},
        {"heading",
         HauptForm->Label1,
         {272, 8, 360, 20},
         "KORIMO - Der Dateibetrachter für OES-Files",
         serif,
         18,
         true,
         kNavy},
        {"drives", HauptForm->DriveComboBox, {8, 8, 257, 22}, nullptr, sans, 13, false, kBlack},
        {"directories",
         HauptForm->DirectoryListBox,
         {8, 40, 129, 289},
         nullptr,
         sans,
         13,
         false,
         kBlack},
        {"files", HauptForm->FileListBox, {144, 40, 121, 289}, nullptr, sans, 13, false, kBlack},
        {"memo", HauptForm->Memo, {272, 336, 361, 137}, nullptr, sans, 13, false, kYellow},
        {"Header anzeigen",
         HauptForm->Button1,
         {8, 352, 257, 49},
         "Header anzeigen",
         sans,
         23,
         true,
         kNavy},
        {"Beenden", HauptForm->Button2, {8, 424, 257, 49}, "Beenden", sans, 23, true, kNavy},
        {"OK", OESForm->Button1, {208, 304, 97, 33}, "OK", sans, 11, false, kBlack},
        {"intro heading", Intro->Label1, {120, 8, 157, 25}, "KORIMO.EXE", serif, 23, true, kRed},
        {"intro subtitle",
         Intro->Label2,
         {56, 40, 294, 23},
         "Der Dateibetrachter für OES-Files",
         serif,
         20,
         true,
         kBlack},
        {"maker's line",
         Intro->Label3,
         {80, 80, 233, 16},
         "© 2026 Korimo",
         sans,
         13,
         false,
         kBlack},
        {"empty fourth intro label", Intro->Label4, {80, 104, 0, 16}, "", sans, 13, false, kBlack},
    };
    for (const TControlCase& c : controls) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Control->geometry(), c.Bounds);
        // Only nullptr skips the comparison. An empty string is still checked, as for the fourth
        // intro label, which must really show nothing.
        if (c.Text != nullptr) {
            EXPECT_EQ(TextOf(*c.Control), QString::fromUtf8(c.Text));
        }
        EXPECT_EQ(c.Control->font().family(), QString::fromUtf8(c.Face));
        EXPECT_EQ(c.Control->font().pixelSize(), c.Height);
        EXPECT_EQ(c.Control->font().bold(), c.Bold);
        // Qt paints text with a different palette role per kind of widget: ButtonText on push
        // buttons, Text in the memo, WindowText on labels. Lists and the drive box fall into the
        // last branch too. Reading the wrong role would compare a colour that the control does not
        // use for its caption.
        const auto role = dynamic_cast<QPushButton*>(c.Control) != nullptr  ? QPalette::ButtonText
                          : dynamic_cast<vcl::TMemo*>(c.Control) != nullptr ? QPalette::Text
                                                                            : QPalette::WindowText;
        EXPECT_EQ(c.Control->palette().color(role), c.Color);
    }
    // The table covers only the memo's yellow text; Base is the background behind it.
    EXPECT_EQ(HauptForm->Memo->palette().color(QPalette::Base), kTeal);
    EXPECT_EQ(OESForm->Button1->toolTip(), QStringLiteral("Anzeige beenden"));
    // The casts give both pointers one type, which the braced list needs for its element type to
    // be deduced. Both lists must hold at least one entry here, since the height is measured on
    // item 0.
    for (const QListWidget* list : {static_cast<QListWidget*>(HauptForm->DirectoryListBox),
                                    static_cast<QListWidget*>(HauptForm->FileListBox)}) {
        EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 16);
    }
}

// The header dialog's labels by the dialog's placement rules: every label 13 pixels high, a
// field's value label on the row of its caption label, the rows at y = 4, 24, ..., 284, caption
// and value x one of the five columns (caption 8, 128, 248, 360, 448 with the value at 64, 184,
// 299, 403, 483), but for the first row's first column, which holds two fields: dx with caption
// and value at 8 and 32, dy at 72 and 88. In filling order the fields are read row by row, each
// row from its first column to the right, with 6, 4, 2, 3, 2, 4, 3, 4, 2, 3, 2, 1, 1, 1 and 1
// fields on the 15 rows and no column left free between two fields.
TEST_F(LayoutTest, HeaderDialogLabelsStandInTheRowsAndColumnsOfTheDialog) {
    // Each pair is caption x and value x. They are searched as a unit, so a caption at 128 with
    // its value at 299 is refused although both numbers occur in the table.
    const std::vector<std::pair<int, int>> columns{
        {8, 64}, {128, 184}, {248, 299}, {360, 403}, {448, 483}};
    const std::vector<std::pair<int, int>> firstCell{{8, 32}, {72, 88}};
    // Grows by one element per row found; the last element counts the fields of the row being
    // read.
    std::vector<int> fieldsOnRow;
    // Starting at -1 makes the first field pass as a new row only if its row is 0, because a new
    // row must be the previous one plus 1.
    int previousRow = -1;
    int previousColumn = -1;
    int previousValueX = -1;
    for (std::size_t index = 0; index < view::kHeaderFieldCount; ++index) {
        const vcl::TLabel& caption = *OESForm->CaptionLabels[index];
        const vcl::TLabel& value = *OESForm->ValueLabels[index];
        const view::THeaderField& field = view::kHeaderFields[index];
        SCOPED_TRACE(field.ValueLabel);
        // Looks the label up by object name and compares addresses, so the array entry and the
        // named child must be the same object, not just two labels that look alike.
        EXPECT_EQ(OESForm->findChild<vcl::TLabel*>(field.CaptionLabel), &caption);
        EXPECT_EQ(OESForm->findChild<vcl::TLabel*>(field.ValueLabel), &value);
        EXPECT_EQ(caption.Caption(), vcl::ToQString(field.Caption));

        EXPECT_EQ(caption.height(), 13);
        EXPECT_EQ(value.height(), 13);
        const int y = caption.y();
        EXPECT_EQ(value.y(), y);
        // Fatal, because the division below would round a misplaced label into some row: y = 50
        // gives 46, remainder 6, and stops here, while y = 44 gives 40 and row 2.
        ASSERT_EQ((y - 4) % 20, 0) << "y " << y;
        const int row = (y - 4) / 20;
        // The remainder test alone lets y = -16 through, as -20 % 20 is 0; that is row -1 and is
        // caught here. The last valid y is 284, row 14.
        ASSERT_TRUE(row >= 0 && row < 15) << "y " << y;

        const std::pair<int, int> cell(caption.x(), value.x());
        const bool inFirstCell = row == 0 && cell.first < 128;
        const auto& allowed = inFirstCell ? firstCell : columns;
        const auto found = std::find(allowed.begin(), allowed.end(), cell);
        EXPECT_NE(found, allowed.end())
            << "caption x " << cell.first << ", value x " << cell.second;
        // For a cell that was not found this yields the size of the table, 5, one past the last
        // column. Both fields of the divided first cell count as column 0.
        const int column = inFirstCell ? 0 : static_cast<int>(found - allowed.begin());

        if (row == previousRow) {
            EXPECT_GT(cell.first, previousValueX) << "not right of the field before";
            // dy follows dx within column 0, so it adds nothing; the next field, at x 128, must be
            // column 0 + 1.
            EXPECT_EQ(column, previousColumn + (inFirstCell ? 0 : 1)) << "a column left free";
            ++fieldsOnRow.back();
        } else {
            EXPECT_EQ(row, previousRow + 1) << "a row left out";
            EXPECT_EQ(cell.first, 8) << "a row that does not start in the first column";
            fieldsOnRow.push_back(1);
        }
        previousRow = row;
        previousColumn = column;
        previousValueX = cell.second;

        EXPECT_EQ(caption.palette().color(QPalette::WindowText), kBlack);
        EXPECT_TRUE(value.Caption().isEmpty());
        EXPECT_EQ(value.font().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(value.font().pixelSize(), 11);
        EXPECT_EQ(value.palette().color(QPalette::WindowText), kBlue);
    }
    // Comparing the whole list checks the number of rows as well as each count. The counts add up
    // to 39, so a field added to the table needs a change here.
    EXPECT_EQ(fieldsOnRow, (std::vector<int>{6, 4, 2, 3, 2, 4, 3, 4, 2, 3, 2, 1, 1, 1, 1}));
}

TEST_F(LayoutTest, TabKeyVisitsTheControlsInTheirOrder) {
    const std::vector<QWidget*> expected{HauptForm->DriveComboBox, HauptForm->DirectoryListBox,
                                         HauptForm->FileListBox,   HauptForm->Memo,
                                         HauptForm->Button1,       HauptForm->Button2};
    std::vector<QWidget*> visited;
    QWidget* widget = expected.front();
    // The focus chain is a ring, so the walk ends when it returns to its start. The test stands at
    // the end of the loop because it would already fail before the first step. The limit of 20
    // stops a walk that keeps finding tab stops without coming back.
    do {
        // The policy is a set of bits: StrongFocus contains TabFocus and counts, while ClickFocus
        // alone does not. Labels and inner helper widgets in the chain are passed over this way.
        if (widget->focusPolicy() & Qt::TabFocus) visited.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != expected.front() && visited.size() < 20);
    EXPECT_EQ(visited, expected);

    // The dialog's one control that takes the focus, "OK", comes first.
    widget = OESForm->nextInFocusChain();
    // Coming back to the dialog itself also ends the loop, so a dialog without a tab stop fails
    // the comparison instead of circling forever.
    while (widget != OESForm && !(widget->focusPolicy() & Qt::TabFocus)) {
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(widget, OESForm->Button1);
}

}  // namespace
}  // namespace korimo
