#include "vcl/file_controls.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "vcl/directory_listing.h"
#include "vcl/text.h"

namespace korimo::vcl {

namespace {

// The bytes behind an entry: the full path of a directory entry, the name of a file entry.
constexpr int kBytesRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kIndentPerLevel = 8;

// Rows of a fixed height, indented by their level.
class TRowDelegate : public QStyledItemDelegate {
public:
    TRowDelegate(QObject* parent, int height) : QStyledItemDelegate(parent), height_(height) {}

    void SetHeight(int height) { height_ = height; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        indented.rect.setLeft(option.rect.left() +
                              index.data(kLevelRole).toInt() * kIndentPerLevel);
        QStyledItemDelegate::paint(painter, indented, index);
    }

private:
    int height_;
};

void SetRowHeight(QListWidget& list, int height) {
    if (auto* delegate = dynamic_cast<TRowDelegate*>(list.itemDelegate())) {
        delegate->SetHeight(height);
    } else {
        list.setItemDelegate(new TRowDelegate(&list, height));
    }
    list.setUniformItemSizes(true);
    list.doItemsLayout();
}

void SetUpList(QListWidget& list) {
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setTextElideMode(Qt::ElideNone);  // a long name is cut off at the edge
    list.setItemDelegate(new TRowDelegate(&list, 16));
    list.setUniformItemSizes(true);
    list.setIconSize(QSize(14, 14));
}

QListWidgetItem* AddEntry(QListWidget& list, const QString& text, const std::string& bytes) {
    auto* item = new QListWidgetItem(text, &list);
    item->setToolTip(text);
    item->setData(kBytesRole, QByteArray::fromStdString(bytes));
    return item;
}

std::string BytesOf(const QListWidgetItem& item) {
    return item.data(kBytesRole).toByteArray().toStdString();
}

QListWidgetItem* FindEntry(const QListWidget& list, const std::string& bytes) {
    for (int row = 0; row < list.count(); ++row) {
        if (BytesOf(*list.item(row)) == bytes) {
            return list.item(row);
        }
    }
    return nullptr;
}

void SetCurrent(QListWidget& list, QListWidgetItem* item, bool select) {
    list.selectionModel()->setCurrentIndex(
        list.indexFromItem(item),
        select ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
}

// The lists fill themselves with a function that adds their entries and returns the one that is
// current when the list is new (the shown directory, the first file), selected where select
// says so.

// Fills list anew, shown from its top with its start entry current and in view.
template <typename Fill>
void FillFromTop(QListWidget& list, Fill fill, bool selectStart) {
    list.clear();
    QListWidgetItem* start = fill();
    list.doItemsLayout();
    list.scrollToTop();
    if (start != nullptr) {
        SetCurrent(list, start, selectStart);
        list.scrollToItem(start);
    }
}

// Fills list anew, keeping its scroll position and its current entry, selected or not and scrolled
// into view, where that is still there (true); otherwise the start entry is current (false).
template <typename Fill>
bool RefillKeepingTheCurrentEntry(QListWidget& list, Fill fill, bool selectStart) {
    const QListWidgetItem* current = list.currentItem();
    const std::string kept = current != nullptr ? BytesOf(*current) : std::string();
    const bool selected = current != nullptr && current->isSelected();
    const int scroll = list.verticalScrollBar()->value();
    list.clear();
    QListWidgetItem* start = fill();
    list.doItemsLayout();
    list.verticalScrollBar()->setValue(scroll);
    if (QListWidgetItem* item = current != nullptr ? FindEntry(list, kept) : nullptr) {
        SetCurrent(list, item, selected);
        list.scrollToItem(item);
        return true;
    }
    if (start != nullptr) {
        SetCurrent(list, start, selectStart);
    }
    return false;
}

// The entry now in list that takes the place of the entry at row of before, which is gone: the
// first one after it that is still there, or else the last one before it. Null where none is.
struct TPlaceTaker {
    QListWidgetItem* Entry = nullptr;
    bool Follows = false;  // it followed the entry that went
};

TPlaceTaker PlaceTaker(const QListWidget& list, const std::vector<std::string>& before, int row) {
    std::unordered_map<std::string, QListWidgetItem*> now;
    for (int r = 0; r < list.count(); ++r) {
        now.emplace(BytesOf(*list.item(r)), list.item(r));
    }
    for (std::size_t r = static_cast<std::size_t>(row) + 1; r < before.size(); ++r) {
        if (const auto found = now.find(before[r]); found != now.end()) {
            return {found->second, true};
        }
    }
    for (int r = row - 1; r >= 0; --r) {
        if (const auto found = now.find(before[static_cast<std::size_t>(r)]); found != now.end()) {
            return {found->second, false};
        }
    }
    return {};
}

std::string WorkingDirectory() {
    std::error_code error;
    return CanonicalDirectory(std::filesystem::current_path(error).native());
}

}  // namespace

// TDriveComboBox

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
    const std::string working = WorkingDirectory();
    const QString workingRoot = VolumeRoot(working);
    currentDirectories_[workingRoot] = working;
    volumes_ = MountedVolumeRoots();
    ShowDrives(workingRoot);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) { DriveChosen(index); });
}

void TDriveComboBox::SetDirList(TDirectoryListBox* dirList) {
    if (dirList_ != nullptr) {
        dirList_->OnDirectoryShown = nullptr;
    }
    dirList_ = dirList;
    if (dirList_ != nullptr) {
        dirList_->OnDirectoryShown = [this](const std::string& directory) {
            DirectoryShown(directory);
        };
        dirList_->SetDirectory(currentDirectories_[Drive()]);
    }
}

void TDriveComboBox::SetVolumes(const QStringList& roots) {
    volumes_ = roots;
    ShowDrives(Drive());
}

void TDriveComboBox::MountsChanged() {
    SetVolumes(MountedVolumeRoots());
    // A volume mounted over the shown directory, or the shown volume unmounted, takes the shown
    // directory from under the lists.
    if (dirList_ != nullptr) {
        dirList_->Reread();
    }
}

void TDriveComboBox::ShowDrives(const QString& current) {
    QStringList roots = volumes_;
    if (!current.isEmpty()) {
        roots << current;
    }
    std::sort(roots.begin(), roots.end());
    roots.removeDuplicates();
    for (const QString& root : roots) {
        currentDirectories_.try_emplace(root, PathBytes(root));
    }
    QStringList shown;
    for (int index = 0; index < count(); ++index) {
        shown << itemText(index);
    }
    // The list follows the file system and the directory list; no user chose anything.
    const QSignalBlocker quiet(this);
    if (shown != roots) {
        clear();
        addItems(roots);
    }
    setCurrentIndex(static_cast<int>(roots.indexOf(current)));
}

void TDriveComboBox::DriveChosen(int index) {
    if (index < 0 || dirList_ == nullptr) {
        return;
    }
    dirList_->SetDirectory(NearestExistingDirectory(currentDirectories_[itemText(index)]));
}

void TDriveComboBox::DirectoryShown(const std::string& directory) {
    const QString root = VolumeRoot(directory);
    currentDirectories_[root] = directory;
    ShowDrives(root);
}

// TDirectoryListBox

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
    SetUpList(*this);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { SetDirectory(BytesOf(*item)); });
    directory_ = WorkingDirectory();
    FillFromTop(
        *this, [this] { return Fill(); }, true);
    watcher_.Watch(directory_);
}

void TDirectoryListBox::SetFileList(TFileListBox* fileList) {
    fileList_ = fileList;
    if (fileList_ != nullptr) {
        fileList_->SetDirectory(directory_);
    }
}

void TDirectoryListBox::SetItemHeight(int height) {
    SetRowHeight(*this, height);
}

void TDirectoryListBox::SetDirectory(const std::string& directory) {
    if (!IsDirectory(directory)) {
        return;
    }
    directory_ = CanonicalDirectory(directory);
    FillFromTop(
        *this, [this] { return Fill(); }, true);
    watcher_.Watch(directory_);
    if (fileList_ != nullptr) {
        fileList_->SetDirectory(directory_);
    }
    if (OnDirectoryShown) {
        OnDirectoryShown(directory_);
    }
}

void TDirectoryListBox::Reread() {
    if (watcher_.Lost()) {
        SetDirectory(NearestExistingDirectory(directory_));
        return;
    }
    RefillKeepingTheCurrentEntry(
        *this, [this] { return Fill(); }, true);
}

QListWidgetItem* TDirectoryListBox::Fill() {
    const QString root = VolumeRoot(directory_);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

    auto add = [this](const QString& text, const std::string& path, int level, const QIcon& icon) {
        QListWidgetItem* item = AddEntry(*this, text, path);
        item->setIcon(icon);
        item->setData(kLevelRole, level);
        return item;
    };

    std::string path = PathBytes(root);
    QListWidgetItem* shown = add(root, path, 0, openIcon);
    int level = 0;
    const std::string below =
        directory_.starts_with(path) ? directory_.substr(path.size()) : directory_;
    for (const auto& part : std::filesystem::path(below)) {
        const std::string name = part.native();
        if (name.empty() || name == "/") {
            continue;
        }
        path = (std::filesystem::path(path) / name).native();
        shown = add(FileNameText(name), path, ++level, openIcon);
    }

    for (const TShownName& entry : ListDirectory(directory_, TEntryKind::Directories)) {
        add(entry.Text, (std::filesystem::path(directory_) / entry.Bytes).native(), level + 1,
            closedIcon);
    }
    return shown;
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentItem() != nullptr) {
        SetDirectory(BytesOf(*currentItem()));
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// TFileListBox

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
    SetUpList(*this);
    // A fill blocks the list's signals: filling is no change of selection.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        tookThePlace_ = QPersistentModelIndex();
        if (!selectedItems().isEmpty()) {
            CallEvent(OnClick, this);
        }
    });
    SetDirectory(WorkingDirectory());
}

void TFileListBox::SetDirectory(const std::string& directory) {
    directory_ = CanonicalDirectory(directory);
    {
        const QSignalBlocker quiet(this);
        FillFromTop(
            *this, [this] { return Fill(); }, false);
    }
    watcher_.Watch(directory_);
}

void TFileListBox::Refresh() {
    if (watcher_.Lost()) {
        watcher_.Watch(directory_);  // whatever the path leads to now
    }
    std::vector<std::string> before;
    for (int row = 0; row < count(); ++row) {
        before.push_back(BytesOf(*item(row)));
    }
    const int current = currentRow();

    const QSignalBlocker quiet(this);
    tookThePlace_ = QPersistentModelIndex();
    if (RefillKeepingTheCurrentEntry(
            *this, [this] { return Fill(); }, false) ||
        current < 0) {
        return;
    }
    const TPlaceTaker taker = PlaceTaker(*this, before, current);
    if (taker.Entry != nullptr) {
        SetCurrent(*this, taker.Entry, false);
        scrollToItem(taker.Entry);
        if (taker.Follows) {
            tookThePlace_ = QPersistentModelIndex(indexFromItem(taker.Entry));
        }
    }
}

QListWidgetItem* TFileListBox::Fill() {
    for (const TShownName& entry : ListDirectory(directory_, TEntryKind::Files)) {
        AddEntry(*this, entry.Text, entry.Bytes);
    }
    return count() > 0 ? item(0) : nullptr;
}

void TFileListBox::SetItemHeight(int height) {
    SetRowHeight(*this, height);
}

std::string TFileListBox::FileName() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) {
        return {};
    }
    return (std::filesystem::path(directory_) / BytesOf(*selected.front())).native();
}

bool TFileListBox::SelectFile(const std::string& name) {
    QListWidgetItem* item = FindEntry(*this, name);
    if (item == nullptr) {
        return false;
    }
    SetCurrent(*this, item, true);
    scrollToItem(item);
    return true;
}

void TFileListBox::mousePressEvent(QMouseEvent* event) {
    QListWidgetItem* before = selectedItems().isEmpty() ? nullptr : selectedItems().front();
    QListWidget::mousePressEvent(event);
    // A click on the entry that is selected already changes nothing, yet is a click all the same.
    QListWidgetItem* hit = itemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && hit != nullptr && hit == before && hit->isSelected()) {
        CallEvent(OnClick, this);
    }
}

void TFileListBox::keyPressEvent(QKeyEvent* event) {
    // With nothing selected, the first arrow key selects the entry under the focus frame; Up
    // selects the one above it where the focus took the place of an entry that went.
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (arrow && event->modifiers() == Qt::NoModifier && selectedItems().isEmpty() &&
        currentItem() != nullptr) {
        int row = currentRow();
        if (event->key() == Qt::Key_Up && currentIndex() == tookThePlace_ && row > 0) {
            --row;
        }
        SetCurrent(*this, item(row), true);
        scrollToItem(item(row));
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace korimo::vcl
