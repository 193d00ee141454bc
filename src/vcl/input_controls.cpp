/*
 * Wraps Qt's input widgets so that their events tell of the user's actions only. Each constructor
 * of an interactive control ties a Qt signal to the control's own event, and the setters block
 * signals while the program changes the value. The text panel raises no event of its own.
 */
#include "vcl/input_controls.h"

#include <QFontDatabase>
#include <QSignalBlocker>

#include "vcl/text.h"

namespace korimo::vcl {

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    // activated comes from a choice by the user, even of the entry already chosen, and not from
    // setCurrentIndex.
    QObject::connect(this, &QComboBox::activated, this, [this] { CallEvent(OnChange, this); });
}

void TComboBox::SetItems(std::initializer_list<const char*> items) {
    const QSignalBlocker quiet(this);
    clear();
    for (const char* item : items) addItem(ToQString(item));
}

void TComboBox::SetItemIndex(int index) {
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    QObject::connect(this, &QLineEdit::editingFinished, this, [this] {
        // Qt reports the end of editing on Enter and again when the field loses the focus. The
        // flag is cleared before the event is raised, so one change is accepted once, even if the
        // handler moves the focus.
        if (!isModified()) return;
        setModified(false);
        CallEvent(OnAccept, this);
    });
}

void TEdit::SetText(std::string_view text) {
    const QSignalBlocker quiet(this);
    setText(ToQString(text));
    setModified(false);
}

std::string TEdit::Text() const {
    return FromQString(text());
}

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) {
    QObject::connect(this, &QCheckBox::clicked, this, [this] { CallEvent(OnClick, this); });
}

void TCheckBox::SetCaption(std::string_view caption) {
    setText(ToQString(caption));
}

void TCheckBox::SetChecked(bool checked) {
    const QSignalBlocker quiet(this);
    setChecked(checked);
}

TTextPanel::TTextPanel(QWidget* parent) : QLabel(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Without this, Qt could take a line with angle brackets for rich text.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TTextPanel::SetLines(const std::vector<std::string>& lines) {
    QStringList shown;
    for (const std::string& line : lines) shown.append(ToQString(line));
    setText(shown.join(QChar('\n')));
}

QStringList TTextPanel::Lines() const {
    // Splitting an empty text would give one empty entry, not none. A single empty line set by
    // SetLines therefore also reads back as no lines.
    return text().isEmpty() ? QStringList() : text().split(QChar('\n'));
}

}  // namespace korimo::vcl
