#include "SHBFFEX.h"

#include "platform/FileCopy.h"
#include "platform/MessageBox.h"
#include "platform/WinConsts.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCollator>
#include <QDialog>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QScreen>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

// One item of the chooser's namespace: the namespace root, the volume list, or a folder.
struct TItemIDList {
    enum Kind { Desktop, Drives, Folder };
    Kind kind = Folder;
    QString path; // empty for Drives; for Desktop the folder it stands for
};

namespace {

const QString DesktopName = QStringLiteral("デスクトップ");
const QString DrivesName = QStringLiteral("コンピュータ");
const QString HomeName = QStringLiteral("ホーム");
const QString NewFolderName = QStringLiteral("新しいフォルダ");

QString CleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool IsDir(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString ExistingDir(const QString &path)
{
    return IsDir(path) ? CleanAbsolute(path) : QString();
}

QString DesktopFolder()
{
    return ExistingDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString HomeFolder()
{
    return CleanAbsolute(QDir::homePath());
}

// The folder the namespace root stands for.
QString DesktopRootPath()
{
    const QString desktop = DesktopFolder();
    return desktop.isEmpty() ? HomeFolder() : desktop;
}

QString DataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// The table of special places, shared by the selection and the root (same order as both
// enumerations). Returns nothing for a place that does not exist here.
std::unique_ptr<TItemIDList> SpecialFolderLocation(int index)
{
    auto folder = [](const QString &path) -> std::unique_ptr<TItemIDList> {
        const QString dir = ExistingDir(path);
        if (dir.isEmpty())
            return nullptr;
        return std::make_unique<TItemIDList>(TItemIDList{TItemIDList::Folder, dir});
    };
    switch (index) {
    case sfDesktop:
    case sfManual:
        return std::make_unique<TItemIDList>(TItemIDList{TItemIDList::Desktop, DesktopRootPath()});
    case sfDrives:
        return std::make_unique<TItemIDList>(TItemIDList{TItemIDList::Drives, QString()});
    case sfDesktopDir:
        return folder(DesktopFolder());
    case sfFavorites:
        return nullptr;
    case sfPrograms:
    case sfStartMenu:
        return folder(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    case sfRecent:
        return folder(DataHome() + QStringLiteral("/RecentDocuments"));
    case sfSendTo:
        return folder(DataHome() + QStringLiteral("/nautilus/scripts"));
    case sfStartup:
        return folder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                      + QStringLiteral("/autostart"));
    case sfTemplates:
        return folder(QStandardPaths::writableLocation(QStandardPaths::TemplatesLocation));
    }
    return nullptr;
}

// The manual place when the name is a folder, otherwise the table's entry (the namespace root
// for the manual value).
std::unique_ptr<TItemIDList> Location(int index, bool manual, const QString &name)
{
    if (manual && !name.isEmpty() && IsDir(name))
        return std::make_unique<TItemIDList>(TItemIDList{TItemIDList::Folder, CleanAbsolute(name)});
    return SpecialFolderLocation(index);
}

bool IsAncestorOrSelf(const QString &base, const QString &path)
{
    if (base == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == base || path.startsWith(base + QLatin1Char('/'));
}

QString UserName()
{
    if (const passwd *pw = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

struct Volume {
    QString path;
    QString name;
};

// Mount points as the kernel lists them, without asking any file system about itself: a hung
// network mount elsewhere must not freeze the chooser. Empty where there is no such list.
QStringList MountPoints()
{
    QStringList points;
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return points;
    const QList<QByteArray> lines = mounts.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 2)
            continue;
        // Blanks and the like in a mount point are written as octal escapes (\040).
        const QByteArray &raw = fields.at(1);
        QByteArray point;
        for (int i = 0; i < raw.size(); ++i) {
            if (raw.at(i) == '\\' && i + 3 < raw.size()) {
                bool ok = false;
                const int code = raw.mid(i + 1, 3).toInt(&ok, 8);
                if (ok) {
                    point += char(code);
                    i += 3;
                    continue;
                }
            }
            point += raw.at(i);
        }
        points << QFile::decodeName(point);
    }
    return points;
}

// "/" and the volumes a user mounts: removable media, disks under /mnt. System mounts (/proc,
// /sys, /boot, ...) are folders under "/" like any other and need no place of their own.
std::vector<Volume> MountedVolumes()
{
    std::vector<Volume> volumes;
    volumes.push_back({QStringLiteral("/"), QStringLiteral("ファイルシステム (/)")});
    const QStringList places{QStringLiteral("/media/"), QStringLiteral("/mnt/"),
                             QStringLiteral("/run/media/") + UserName() + QLatin1Char('/')};
    QStringList points = MountPoints();
    if (points.isEmpty()) {
        for (const QStorageInfo &storage : QStorageInfo::mountedVolumes())
            points << storage.rootPath();
    }
    std::vector<Volume> more;
    for (const QString &root : points) {
        if (std::none_of(places.begin(), places.end(), [&](const QString &p) { return root.startsWith(p); }))
            continue;
        if (std::any_of(more.begin(), more.end(), [&](const Volume &v) { return v.path == root; }))
            continue;
        const QStorageInfo storage(root);
        if (!storage.isValid() || !storage.isReady() || storage.rootPath() != root)
            continue;
        QString label = storage.name();
        if (label.isEmpty())
            label = QFileInfo(root).fileName();
        more.push_back({root, label + QStringLiteral(" (") + root + QLatin1Char(')')});
    }
    std::sort(more.begin(), more.end(), [](const Volume &a, const Volume &b) { return a.path < b.path; });
    volumes.insert(volumes.end(), more.begin(), more.end());
    return volumes;
}

QCollator &NameCollator()
{
    static QCollator collator = [] {
        QCollator c;
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// rename() that never replaces what is already there.
int RenameNoReplace(const QString &from, const QString &to)
{
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot promise it: look first (and accept the small race).
    struct stat st {};
    if (::lstat(dst.constData(), &st) == 0)
        return EEXIST;
    return ::rename(src.constData(), dst.constData()) == 0 ? 0 : errno;
}

void ShowError(const QString &text)
{
    platform::AppMessageBox(text, QStringLiteral("エラー"), platform::MB_ICONERROR);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The tree: folders are listed when first expanded, so opening the chooser never walks a disk.

class TFolderModel : public QAbstractItemModel {
    Q_OBJECT

public:
    struct Node {
        TItemIDList::Kind kind = TItemIDList::Folder;
        QString path;
        QString name;
        Node *parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        bool fetched = false;
        bool volume = false;
        bool home = false;
        bool created = false; // made here with the new-folder button, so it may be renamed
    };

    TFolderModel(const TItemIDList &root, QObject *parent) : QAbstractItemModel(parent)
    {
        auto node = std::make_unique<Node>();
        node->kind = root.kind;
        node->path = root.path;
        node->parent = &m_top;
        switch (root.kind) {
        // Without a desktop folder the root stands for home, and says so.
        case TItemIDList::Desktop: node->name = root.path == HomeFolder() ? HomeName : DesktopName; break;
        case TItemIDList::Drives: node->name = DrivesName; break;
        case TItemIDList::Folder: node->name = FolderName(root.path); break;
        }
        m_top.children.push_back(std::move(node));
        m_top.fetched = true;
    }

    static QString FolderName(const QString &path)
    {
        const QString name = QFileInfo(path).fileName();
        return name.isEmpty() ? path : name;
    }

    Node *nodeOf(const QModelIndex &index) const
    {
        return index.isValid() ? static_cast<Node *>(index.internalPointer()) : const_cast<Node *>(&m_top);
    }

    QModelIndex indexOf(Node *node) const
    {
        if (!node || node == &m_top)
            return QModelIndex();
        const auto &siblings = node->parent->children;
        for (size_t row = 0; row < siblings.size(); ++row)
            if (siblings[row].get() == node)
                return createIndex(int(row), 0, node);
        return QModelIndex();
    }

    QModelIndex rootIndex() const { return index(0, 0); }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        Node *p = nodeOf(parent);
        if (column != 0 || row < 0 || size_t(row) >= p->children.size())
            return QModelIndex();
        return createIndex(row, 0, p->children[size_t(row)].get());
    }

    QModelIndex parent(const QModelIndex &child) const override
    {
        return child.isValid() ? indexOf(nodeOf(child)->parent) : QModelIndex();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.column() > 0 ? 0 : int(nodeOf(parent)->children.size());
    }

    int columnCount(const QModelIndex & = QModelIndex()) const override { return 1; }

    // Until a folder is listed it may have subfolders; the expander goes once it shows none.
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override
    {
        const Node *n = nodeOf(parent);
        return !n->fetched || !n->children.empty();
    }

    bool canFetchMore(const QModelIndex &parent) const override { return !nodeOf(parent)->fetched; }

    void fetchMore(const QModelIndex &parent) override
    {
        Node *n = nodeOf(parent);
        if (n->fetched)
            return;
        n->fetched = true;
        std::vector<std::unique_ptr<Node>> found = List(n);
        if (found.empty()) {
            Q_EMIT dataChanged(parent, parent);
            return;
        }
        beginInsertRows(parent, 0, int(found.size()) - 1);
        for (auto &child : found) {
            child->parent = n;
            n->children.push_back(std::move(child));
        }
        endInsertRows();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const Node *n = nodeOf(index);
        if (!index.isValid())
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return n->name;
        case Qt::ToolTipRole:
            return n->path.isEmpty() ? QVariant() : QVariant(n->path);
        case Qt::DecorationRole:
            return Icon(n);
        default:
            return QVariant();
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (nodeOf(index)->created)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        Node *n = nodeOf(index);
        if (!index.isValid() || role != Qt::EditRole || !n->created)
            return false;
        const QString name = value.toString().trimmed();
        if (name.isEmpty() || name == n->name)
            return false;
        if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..")) {
            ShowError(QStringLiteral("フォルダ名に「/」は使えません。また「.」と「..」は名前にできません。"));
            return false;
        }
        const QString to = n->parent->path + (n->parent->path.endsWith(QLatin1Char('/')) ? "" : "/") + name;
        if (const int error = RenameNoReplace(n->path, to)) {
            ShowError(QStringLiteral("フォルダの名前を変更できませんでした。\r\n") + platform::SystemErrorText(error));
            return false;
        }
        Repath(n, n->path, to);
        n->name = name;
        Q_EMIT dataChanged(index, index);
        return true;
    }

    // The node of a place, listing folders down to it where needed. Null when the place is not
    // in this tree (outside the root).
    Node *locate(const TItemIDList &item)
    {
        Node *root = m_top.children.front().get();
        if (item.kind == TItemIDList::Desktop)
            return root->kind == TItemIDList::Desktop ? root : nullptr;
        if (item.kind == TItemIDList::Drives) {
            if (root->kind == TItemIDList::Drives)
                return root;
            if (root->kind != TItemIDList::Desktop)
                return nullptr;
            fetch(root);
            return childWhere(root, [](const Node *c) { return c->kind == TItemIDList::Drives; });
        }

        // Start from the deepest place whose folder holds the path: the root itself, the home
        // folder, or a volume.
        const QString path = CleanAbsolute(item.path);
        std::vector<Node *> starts{root};
        if (root->kind == TItemIDList::Desktop) {
            fetch(root);
            if (Node *home = childWhere(root, [](const Node *c) { return c->home; }))
                starts.push_back(home);
            if (Node *drives = childWhere(root, [](const Node *c) { return c->kind == TItemIDList::Drives; })) {
                fetch(drives);
                for (auto &v : drives->children)
                    starts.push_back(v.get());
            }
        } else if (root->kind == TItemIDList::Drives) {
            fetch(root);
            starts.clear();
            for (auto &v : root->children)
                starts.push_back(v.get());
        }
        Node *best = nullptr;
        for (Node *s : starts)
            if (!s->path.isEmpty() && IsAncestorOrSelf(s->path, path) && (!best || s->path.size() > best->path.size()))
                best = s;
        if (!best)
            return nullptr;

        Node *node = best;
        const QString rest = path.mid(best->path.size());
        for (const QString &part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            fetch(node);
            const QString childPath = node->path + (node->path.endsWith(QLatin1Char('/')) ? "" : "/") + part;
            Node *next = childWhere(node, [&](const Node *c) { return c->kind == TItemIDList::Folder && c->path == childPath; });
            if (!next) {
                // Hidden folders are not listed, and the folder may be newer than the listing.
                if (!IsDir(childPath))
                    return nullptr;
                next = insertFolder(node, childPath, false);
            }
            node = next;
        }
        return node;
    }

    // A folder made by the new-folder button joins the tree at its sorted place.
    Node *addCreatedFolder(Node *parent, const QString &path)
    {
        fetch(parent);
        return insertFolder(parent, path, true);
    }

private:
    template <typename Pred> static Node *childWhere(Node *parent, Pred pred)
    {
        for (auto &c : parent->children)
            if (pred(c.get()))
                return c.get();
        return nullptr;
    }

    void fetch(Node *n)
    {
        if (!n->fetched)
            fetchMore(indexOf(n));
    }

    Node *insertFolder(Node *parent, const QString &path, bool created)
    {
        auto node = MakeFolder(path);
        node->parent = parent;
        node->created = created;
        // Folders follow the special entries at the top and are in name order among themselves.
        size_t row = 0;
        while (row < parent->children.size()) {
            const Node *c = parent->children[row].get();
            if (c->kind == TItemIDList::Folder && !c->home && !c->volume
                && NameCollator().compare(c->name, node->name) > 0)
                break;
            ++row;
        }
        Node *raw = node.get();
        beginInsertRows(indexOf(parent), int(row), int(row));
        parent->children.insert(parent->children.begin() + qsizetype(row), std::move(node));
        endInsertRows();
        return raw;
    }

    static std::unique_ptr<Node> MakeFolder(const QString &path)
    {
        auto node = std::make_unique<Node>();
        node->kind = TItemIDList::Folder;
        node->path = path;
        node->name = FolderName(path);
        return node;
    }

    static void Repath(Node *n, const QString &from, const QString &to)
    {
        n->path = to + n->path.mid(from.size());
        for (auto &c : n->children)
            Repath(c.get(), from, to);
    }

    static std::vector<std::unique_ptr<Node>> Subfolders(const QString &path)
    {
        std::vector<std::unique_ptr<Node>> list;
        if (path.isEmpty())
            return list;
        QStringList names = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
        std::sort(names.begin(), names.end(),
                  [](const QString &a, const QString &b) { return NameCollator().compare(a, b) < 0; });
        const QString base = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
        for (const QString &name : names)
            list.push_back(MakeFolder(base + name));
        return list;
    }

    static std::vector<std::unique_ptr<Node>> List(const Node *n)
    {
        std::vector<std::unique_ptr<Node>> list;
        switch (n->kind) {
        case TItemIDList::Desktop: {
            auto drives = std::make_unique<Node>();
            drives->kind = TItemIDList::Drives;
            drives->name = DrivesName;
            list.push_back(std::move(drives));
            const QString home = HomeFolder();
            if (n->path != home && IsDir(home)) {
                auto node = MakeFolder(home);
                node->name = HomeName;
                node->home = true;
                list.push_back(std::move(node));
            }
            for (auto &f : Subfolders(n->path))
                list.push_back(std::move(f));
            break;
        }
        case TItemIDList::Drives:
            for (const Volume &v : MountedVolumes()) {
                auto node = MakeFolder(v.path);
                node->name = v.name;
                node->volume = true;
                list.push_back(std::move(node));
            }
            break;
        case TItemIDList::Folder:
            list = Subfolders(n->path);
            break;
        }
        return list;
    }

    QIcon Icon(const Node *n) const
    {
        switch (n->kind) {
        case TItemIDList::Desktop: return m_icons.icon(QAbstractFileIconProvider::Desktop);
        case TItemIDList::Drives: return m_icons.icon(QAbstractFileIconProvider::Computer);
        case TItemIDList::Folder: break;
        }
        if (n->volume)
            return m_icons.icon(QAbstractFileIconProvider::Drive);
        if (n->home)
            return m_icons.icon(QFileInfo(n->path));
        return m_icons.icon(QAbstractFileIconProvider::Folder);
    }

    Node m_top;
    QFileIconProvider m_icons;
};

// ---------------------------------------------------------------------------------------------

// The status line: one line, a long path shortened in the middle so both ends stay readable.
class TStatusLine : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override { return QSize(0, QLabel::sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                              foregroundRole());
    }
};

class TFolderTree : public QTreeView {
    Q_OBJECT

public:
    using QTreeView::QTreeView;
    bool editing() const { return state() == EditingState; }
};

class TBrowseDialog : public QDialog {
    Q_OBJECT

public:
    TBrowseDialog(TSHBrowseForFolderEx *owner, const TItemIDList &root, bool statusLine, QWidget *parent)
        : QDialog(parent), m_owner(owner), m_model(new TFolderModel(root, this))
    {
        setObjectName(QStringLiteral("dlgBrowseForFolder"));
        setWindowTitle(QStringLiteral("フォルダの参照"));
        setSizeGripEnabled(true);
        QFont f = font();
        f.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                       QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic")});
        f.setPixelSize(12);
        setFont(f);

        m_caption = new QLabel(owner->Caption, this);
        m_caption->setObjectName(QStringLiteral("lblCaption"));
        m_caption->setWordWrap(true);
        m_caption->setVisible(!owner->Caption.isEmpty());

        m_status = new TStatusLine(this);
        m_status->setObjectName(QStringLiteral("lblStatus"));
        m_status->setVisible(statusLine);

        m_tree = new TFolderTree(this);
        m_tree->setObjectName(QStringLiteral("tvFolders"));
        m_tree->setModel(m_model);
        m_tree->setHeaderHidden(true);
        m_tree->setUniformRowHeights(true);
        m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
        m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
        m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        m_tree->header()->setStretchLastSection(false);
        connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) { currentChanged(current); });

        m_newFolder = new QPushButton(QStringLiteral("新しいフォルダ(&M)"), this);
        m_newFolder->setObjectName(QStringLiteral("btnNewFolder"));
        m_newFolder->setAutoDefault(false);
        connect(m_newFolder, &QPushButton::clicked, this, [this] { newFolder(); });

        m_ok = new QPushButton(QStringLiteral("OK"), this);
        m_ok->setObjectName(QStringLiteral("btnOK"));
        m_ok->setDefault(true);
        connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });

        m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
        m_cancel->setObjectName(QStringLiteral("btnCancel"));
        m_cancel->setAutoDefault(false);
        connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

        auto *buttons = new QHBoxLayout;
        buttons->addWidget(m_newFolder);
        buttons->addStretch(1);
        buttons->addWidget(m_ok);
        buttons->addWidget(m_cancel);

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(11, 11, 11, 11);
        layout->setSpacing(8);
        layout->addWidget(m_caption);
        layout->addWidget(m_status);
        layout->addWidget(m_tree, 1);
        layout->addLayout(buttons);

        m_tree->setRootIsDecorated(true);
        m_tree->expand(m_model->rootIndex());
        m_tree->setFocus();
        resize(400, 440);
    }

    const QString &chosenPath() const { return m_chosenPath; }
    const QString &chosenName() const { return m_chosenName; }

    void setStatusText(const QString &text) { m_status->setText(text); }
    void enableOK(bool enable) { m_ok->setEnabled(enable); }

    // The item of a place becomes the one the tree opens on (listing the folders down to it).
    void selectItem(const TItemIDList &item)
    {
        if (TFolderModel::Node *node = m_model->locate(item))
            m_initial = m_model->indexOf(node);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        if (m_shown || event->spontaneous())
            return;
        m_shown = true;
        // The owner picks the initial item and places the window first; the item's selection
        // is announced after that, as the first change of selection.
        m_owner->BrowseCallback(this, TSHBrowseForFolderEx::BFFM_INITIALIZED, nullptr);
        QModelIndex start = m_initial.isValid() ? QModelIndex(m_initial) : m_model->rootIndex();
        for (QModelIndex up = start.parent(); up.isValid(); up = up.parent())
            m_tree->expand(up);
        m_tree->expand(start);
        m_tree->setCurrentIndex(start);
        m_tree->scrollTo(start, QAbstractItemView::PositionAtCenter);
        // Long volume names widen the column; the tree still opens at its left edge.
        m_tree->horizontalScrollBar()->setValue(0);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Enter or Esc while renaming a new folder ends the renaming, not the dialog.
        if (m_tree->editing()
            && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape))
            return;
        QDialog::keyPressEvent(event);
    }

private:
    void currentChanged(const QModelIndex &current)
    {
        if (!current.isValid())
            return;
        const TFolderModel::Node *n = m_model->nodeOf(current);
        m_newFolder->setEnabled(!n->path.isEmpty() && n->kind != TItemIDList::Drives);
        // An item without a file-system path cannot be the answer when only folders may be.
        m_ok->setEnabled(!m_owner->Options.contains(sboReturnOnlyFSDirs) || !n->path.isEmpty());
        const TItemIDList item{n->kind, n->path};
        m_owner->BrowseCallback(this, TSHBrowseForFolderEx::BFFM_SELCHANGED, &item);
    }

    void confirm()
    {
        const QModelIndex current = m_tree->currentIndex();
        if (!current.isValid() || !m_ok->isEnabled())
            return;
        if (m_tree->editing())
            m_tree->setFocus(); // ends the renaming, which commits the new name
        const TFolderModel::Node *n = m_model->nodeOf(m_tree->currentIndex());
        m_chosenPath = n->path;
        m_chosenName = n->name;
        accept();
    }

    void newFolder()
    {
        const QModelIndex current = m_tree->currentIndex();
        TFolderModel::Node *parent = m_model->nodeOf(current);
        if (!current.isValid() || parent->path.isEmpty())
            return;
        const QString base = parent->path.endsWith(QLatin1Char('/')) ? parent->path : parent->path + QLatin1Char('/');
        QString path;
        int error = EEXIST;
        for (int n = 1; n < 1000 && error == EEXIST; ++n) {
            path = base + (n == 1 ? NewFolderName : NewFolderName + QStringLiteral(" (%1)").arg(n));
            error = ::mkdir(QFile::encodeName(path).constData(), 0777) == 0 ? 0 : errno;
        }
        if (error) {
            ShowError(QStringLiteral("フォルダを作成できませんでした。\r\n") + platform::SystemErrorText(error));
            return;
        }
        TFolderModel::Node *node = m_model->addCreatedFolder(parent, path);
        const QModelIndex index = m_model->indexOf(node);
        m_tree->expand(current);
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
        m_tree->edit(index);
    }

    TSHBrowseForFolderEx *m_owner;
    TFolderModel *m_model;
    QLabel *m_caption;
    TStatusLine *m_status;
    TFolderTree *m_tree;
    QPushButton *m_newFolder, *m_ok, *m_cancel;
    QPersistentModelIndex m_initial;
    bool m_shown = false;
    QString m_chosenPath, m_chosenName;
};

// ---------------------------------------------------------------------------------------------

QPoint CenterOnWorkAreaPos(const QRect &workArea, const QSize &window)
{
    // C++ integer division truncates toward zero, as the placement wants.
    return QPoint((workArea.width() - window.width()) / 2, (workArea.height() - window.height()) / 3);
}

void CenterOnWorkArea(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    window->move(CenterOnWorkAreaPos(screen->availableGeometry(), window->frameGeometry().size()));
}

void MoveToOwnerClient(QWidget *owner, QWidget *window)
{
    if (owner && window)
        window->move(owner->mapToGlobal(QPoint(0, 0)));
}

TSHBrowseForFolderEx::TSHBrowseForFolderEx(QObject *owner) : QObject(owner) {}

TSHBrowseForFolderEx::~TSHBrowseForFolderEx() = default;

std::unique_ptr<TItemIDList> TSHBrowseForFolderEx::GetSelectionIDList() const
{
    return Location(SelectFolder, SelectFolder == sfManual, SelectFolderName);
}

std::unique_ptr<TItemIDList> TSHBrowseForFolderEx::GetRootIDList() const
{
    return Location(RootFolder, RootFolder == rfManual, RootFolderName);
}

bool TSHBrowseForFolderEx::Execute()
{
    bool result = false;
    FFolderPath.clear();
    FDisplayName.clear();

    FSelectionIDList = GetSelectionIDList();
    auto forgetSelection = qScopeGuard([this] { FSelectionIDList.reset(); });
    const std::unique_ptr<TItemIDList> root = GetRootIDList();
    if (!root)
        return false;

    FShowPathInStatus = Options.contains(sboStatusTextAndShowPath);
    const bool statusLine = FShowPathInStatus || Options.contains(sboStatusText);

    QWidget *ownerWidget = qobject_cast<QWidget *>(parent());
    QWidget *appWindow = ownerWidget ? ownerWidget->window() : QApplication::activeWindow();
    {
        TBrowseDialog dialog(this, *root, statusLine, appWindow);
        dialog.setWindowModality(Qt::ApplicationModal);
        auto restore = qScopeGuard([appWindow] {
            if (appWindow) {
                appWindow->raise();
                appWindow->activateWindow();
            }
        });
        if (dialog.exec() == QDialog::Accepted) {
            result = true;
            FDisplayName = dialog.chosenName();
            FFolderPath = dialog.chosenPath();
        }
    }
    return result;
}

void TSHBrowseForFolderEx::DoSelectionChanged(QWidget *Wnd, const QString &Path, QString &ShowText,
                                              TOKButtonState &OKButtonState)
{
    if (OnSelectionChanged)
        OnSelectionChanged(this, Wnd, Path, ShowText, OKButtonState);
}

void TSHBrowseForFolderEx::BrowseCallback(TBrowseDialog *dialog, BrowseMessage message, const TItemIDList *item)
{
    QString path;
    QString showText;
    TOKButtonState okState = obsNone;

    if (message == BFFM_INITIALIZED) {
        if (FSelectionIDList)
            dialog->selectItem(*FSelectionIDList);
        switch (ShowStyle) {
        case ssCenterScreen:
            CenterOnWorkArea(dialog);
            break;
        case ssClient: {
            // Only a form that is on the screen has a client area to go to.
            QWidget *owner = qobject_cast<QWidget *>(parent());
            if (owner && owner->isWindow() && owner->isVisible())
                MoveToOwnerClient(owner, dialog);
            break;
        }
        case ssNone:
            break;
        }
    } else if (message == BFFM_SELCHANGED && item) {
        path = item->path;
        DoSelectionChanged(dialog, path, showText, okState);
    }

    if (FShowPathInStatus)
        showText = path;
    dialog->setStatusText(showText);
    if (okState == obsEnable)
        dialog->enableOK(true);
    else if (okState == obsDisable)
        dialog->enableOK(false);
}

#include "SHBFFEX.moc"
