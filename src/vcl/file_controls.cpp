#include "vcl/file_controls.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

namespace vcl {

namespace {

constexpr int kPathRole = Qt::UserRole;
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

// The directory as the file system names it, symbolic links resolved, so that it lies below
// the root of the volume that holds it.
QString CanonicalDirectory(const QString& directory) {
    const QString canonical = QFileInfo(directory).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(directory).absolutePath()) : canonical;
}

QString VolumeRoot(const QString& directory) {
    const QString root = QStorageInfo(directory).rootPath();
    return root.isEmpty() ? QDir::rootPath() : root;
}

constexpr QDir::SortFlags kByName = QDir::Name | QDir::IgnoreCase;

}  // namespace

// TDriveComboBox

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
    const QString working = CanonicalDirectory(QDir::currentPath());
    const QString workingRoot = VolumeRoot(working);

    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady()) {
            roots << volume.rootPath();
        }
    }
    if (!roots.contains(workingRoot)) {
        roots << workingRoot;
    }
    std::sort(roots.begin(), roots.end());
    roots.removeDuplicates();
    for (const QString& root : roots) {
        currentDirectories_[root] = root;
    }
    currentDirectories_[workingRoot] = working;

    addItems(roots);
    setCurrentIndex(static_cast<int>(roots.indexOf(workingRoot)));
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) { DriveChosen(index); });
}

void TDriveComboBox::SetDirList(TDirectoryListBox* dirList) {
    if (dirList_ != nullptr) {
        dirList_->OnDirectoryShown = nullptr;
    }
    dirList_ = dirList;
    if (dirList_ != nullptr) {
        dirList_->OnDirectoryShown = [this](const QString& directory) {
            DirectoryShown(directory);
        };
        dirList_->SetDirectory(currentDirectories_[Drive()]);
    }
}

void TDriveComboBox::DriveChosen(int index) {
    if (following_ || index < 0 || dirList_ == nullptr) {
        return;
    }
    dirList_->SetDirectory(currentDirectories_[itemText(index)]);
}

void TDriveComboBox::DirectoryShown(const QString& directory) {
    const QString root = VolumeRoot(directory);
    currentDirectories_[root] = directory;
    int index = findText(root, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        addItem(root);
        index = count() - 1;
    }
    following_ = true;
    setCurrentIndex(index);
    following_ = false;
}

// TDirectoryListBox

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
    SetUpList(*this);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { SetDirectory(item->data(kPathRole).toString()); });
    directory_ = CanonicalDirectory(QDir::currentPath());
    Fill();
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

void TDirectoryListBox::SetDirectory(const QString& directory) {
    if (!QFileInfo(directory).isDir()) {
        return;
    }
    directory_ = CanonicalDirectory(directory);
    Fill();
    if (fileList_ != nullptr) {
        fileList_->SetDirectory(directory_);
    }
    if (OnDirectoryShown) {
        OnDirectoryShown(directory_);
    }
}

void TDirectoryListBox::Fill() {
    clear();
    const QString root = VolumeRoot(directory_);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

    auto add = [this](const QString& text, const QString& path, int level, const QIcon& icon) {
        auto* item = new QListWidgetItem(icon, text, this);
        item->setData(kPathRole, path);
        item->setData(kLevelRole, level);
    };

    add(root, root, 0, openIcon);
    int level = 0;
    QString path = root;
    const QString below = directory_.mid(root.size());
    for (const QString& name : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = QDir(path).filePath(name);
        add(name, path, ++level, openIcon);
    }
    setCurrentRow(count() - 1);

    const QDir current(directory_);
    for (const QString& name : current.entryList(QDir::Dirs | QDir::NoDotAndDotDot, kByName)) {
        add(name, current.filePath(name), level + 1, closedIcon);
    }
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentItem() != nullptr) {
        SetDirectory(currentItem()->data(kPathRole).toString());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// TFileListBox

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
    SetUpList(*this);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_ && !selectedItems().isEmpty()) {
            CallEvent(OnClick, this);
        }
    });
    SetDirectory(QDir::currentPath());
}

void TFileListBox::SetDirectory(const QString& directory) {
    directory_ = CanonicalDirectory(directory);
    filling_ = true;
    clear();
    addItems(QDir(directory_).entryList(QDir::Files, kByName));
    filling_ = false;
}

void TFileListBox::SetItemHeight(int height) {
    SetRowHeight(*this, height);
}

QString TFileListBox::FileName() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) {
        return {};
    }
    return QDir(directory_).filePath(selected.front()->text());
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
    // With nothing selected yet, the first arrow key selects the entry under the focus frame.
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (arrow && event->modifiers() == Qt::NoModifier && selectedItems().isEmpty() &&
        currentItem() != nullptr) {
        currentItem()->setSelected(true);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace vcl
