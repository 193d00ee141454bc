// The controls of the image window beside its picture: a drop-down list, a one-line text field, a
// check box and a panel of read-only text lines. Texts are Windows-1252.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/controls.h"

namespace korimo::vcl {

// A drop-down list of fixed entries. OnChange is raised when the user picks another entry, not
// when the program sets one.
class TComboBox : public QComboBox {
public:
    explicit TComboBox(QWidget* parent);

    void SetItems(std::initializer_list<const char*> items);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);

    TNotifyEvent OnChange;
};

// A one-line text field. OnAccept is raised when the user has changed the text and presses Enter
// or leaves the field.
class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent);

    // The text, Windows-1252; setting it raises nothing.
    void SetText(std::string_view text);
    std::string Text() const;

    TNotifyEvent OnAccept;
};

// A check box. OnClick is raised when the user switches it, not when the program does.
class TCheckBox : public QCheckBox {
public:
    explicit TCheckBox(QWidget* parent);

    void SetCaption(std::string_view caption);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);

    TNotifyEvent OnClick;
};

// Lines of text to be read and selected, not edited, in a fixed-pitch face so that columns of
// numbers line up.
class TTextPanel : public QLabel {
public:
    explicit TTextPanel(QWidget* parent);

    void SetLines(const std::vector<std::string>& lines);
    // The lines as shown, one per entry.
    QStringList Lines() const;
};

}  // namespace korimo::vcl
