/*
 * Serves the folder tree to Qt's views from Nodes that own their children, each index carrying a
 * pointer to its Node. A hidden node, m_top, holds the root as its single child and stands for the
 * invalid index. Expanding an item leads to fetchMore, which takes the nodes from list and inserts
 * them; searches by path go through the same step, so a node is listed at most once. Folders found
 * or made after that enter through insertFolder. Disk changes come first in createFolder and
 * setData, and the nodes follow only on success.
 */
#include "FolderModel.h"

#include "common/FileNames.h"
#include "common/FailureText.h"
#include "common/PieceOrder.h"
#include "common/Texts.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Places.h"
#include "platform/QtFileIcons.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

using Node = FolderModel::Node;

bool isFolder(const QString &path)
{
    return !platform::existingFolder(path).isEmpty();
}

// The names of the folders from base down to path, both clean and absolute: none for base itself,
// nothing at all when path is not inside base.
std::optional<QStringList> namesBelow(const QString &base, const QString &path)
{
    const QString relative = platform::relativePath(base, path);
    // A result such as "../bob" leads out of base and is refused, while a folder really named
    // "..x" passes, since the dots must stand alone or be followed by a slash. From "/home/ann",
    // "docs/a" becomes the names "docs" and "a".
    if (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../"))
        || platform::isAbsolutePath(relative))
        return std::nullopt;
    if (relative == QLatin1String("."))
        return QStringList();
    return relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString folderName(const QString &path)
{
    const QString name = extractFileName(path);
    // A path without a last part is shown whole, so the item is not left nameless.
    return name.isEmpty() ? path : name;
}

QString volumeName(const platform::Volume &volume)
{
    if (volume.path == QLatin1String("/"))
        return texts::RootVolumeName;
    // Label "DATA" mounted at "/media/data" reads "DATA (/media/data)".
    return volume.label + QStringLiteral(" (") + volume.path + QLatin1Char(')');
}

std::unique_ptr<Node> makeNode(const QString &path)
{
    // The parent stays null here; fetchMore or insertFolder sets it when the node joins the tree.
    auto node = std::make_unique<Node>();
    node->kind = FolderItem::Folder;
    node->path = path;
    node->name = folderName(path);
    return node;
}

// A renamed folder takes its new path, and the folders listed in it theirs under it.
void movePath(Node *n, const QString &to)
{
    n->path = to;
    // Renaming "/a/x" to "/a/y" turns a listed "/a/x/c" into "/a/y/c", and so on downwards. Nodes
    // not yet listed need nothing, as their paths are built from the parent's when they are.
    for (auto &c : n->children)
        movePath(c.get(), platform::joinPath(to, extractFileName(c->path)));
}

std::vector<std::unique_ptr<Node>> subfolders(const QString &path)
{
    std::vector<std::unique_ptr<Node>> list;
    QStringList names = platform::subfolderNames(path);
    // The same order as the join page's sort, in every locale: a collator ignores its numeric
    // mode in the C locale and has digits of other widths in no fixed order.
    sortNumerically(&names);
    for (const QString &name : names)
        list.push_back(makeNode(platform::joinPath(path, name)));
    return list;
}

} // namespace

FolderModel::FolderModel(const FolderItem &root, QObject *parent)
    : QAbstractItemModel(parent), m_home(platform::userPlaceFolders().home)
{
    auto node = std::make_unique<Node>();
    node->kind = root.kind;
    node->path = root.path;
    node->parent = &m_top;
    switch (root.kind) {
    // Without a desktop folder the root stands for home, and says so.
    case FolderItem::Desktop:
        node->name = root.path == m_home ? texts::HomeName : texts::DesktopName;
        break;
    case FolderItem::Drives:
        node->name = texts::DrivesName;
        break;
    case FolderItem::Folder:
        node->name = folderName(root.path);
        break;
    }
    // The only child m_top gets; locate and startingPoints rely on it being there.
    m_top.children.push_back(std::move(node));
    // Keeps a view from asking for more at the invalid index, which would list m_top as if it were
    // a folder.
    m_top.fetched = true;
}

Node *FolderModel::nodeOf(const QModelIndex &index) const
{
    // Never null: callers may use the result before they test the index.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : const_cast<Node *>(&m_top);
}

QModelIndex FolderModel::indexOf(Node *node) const
{
    if (!node || node == &m_top)
        return QModelIndex();
    // Rows are not stored in the nodes but searched for among the siblings, so an insertion needs
    // no renumbering. The cost grows with the number of siblings.
    const auto &siblings = node->parent->children;
    for (size_t row = 0; row < siblings.size(); ++row)
        if (siblings[row].get() == node)
            return createIndex(int(row), 0, node);
    return QModelIndex();
}

QModelIndex FolderModel::index(int row, int column, const QModelIndex &parent) const
{
    Node *p = nodeOf(parent);
    if (column != 0 || row < 0 || size_t(row) >= p->children.size())
        return QModelIndex();
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex FolderModel::parent(const QModelIndex &child) const
{
    // The root's parent is m_top, for which indexOf gives the invalid index, as Qt expects of a
    // top-level item.
    return child.isValid() ? indexOf(nodeOf(child)->parent) : QModelIndex();
}

int FolderModel::rowCount(const QModelIndex &parent) const
{
    return parent.column() > 0 ? 0 : int(nodeOf(parent)->children.size());
}

int FolderModel::columnCount(const QModelIndex &) const
{
    return 1;
}

// Until a folder is listed it may have subfolders; the expander goes once it shows none.
bool FolderModel::hasChildren(const QModelIndex &parent) const
{
    const Node *n = nodeOf(parent);
    return !n->fetched || !n->children.empty();
}

bool FolderModel::canFetchMore(const QModelIndex &parent) const
{
    return !nodeOf(parent)->fetched;
}

void FolderModel::fetchMore(const QModelIndex &parent)
{
    Node *n = nodeOf(parent);
    if (n->fetched)
        return;
    // Set before any signal goes out, so a view that reacts by asking again does not start a
    // second listing.
    n->fetched = true;
    std::vector<std::unique_ptr<Node>> found = list(n);
    // Qt has no empty row range to insert (it would be 0 to -1). The changed item is announced
    // instead, as hasChildren now answers false for it.
    if (found.empty()) {
        Q_EMIT dataChanged(parent, parent);
        return;
    }
    // Rows start at 0 because a node has no children before its listing; callers of insertFolder
    // must therefore fetch the parent first. Each child gets its parent before endInsertRows, when
    // views may start asking for it.
    beginInsertRows(parent, 0, int(found.size()) - 1);
    for (auto &child : found) {
        child->parent = n;
        n->children.push_back(std::move(child));
    }
    endInsertRows();
}

QVariant FolderModel::data(const QModelIndex &index, int role) const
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
        return icon(n);
    default:
        return QVariant();
    }
}

Qt::ItemFlags FolderModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (nodeOf(index)->created)
        f |= Qt::ItemIsEditable;
    return f;
}

bool FolderModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Node *n = nodeOf(index);
    if (!index.isValid() || role != Qt::EditRole || !n->created)
        return false;
    const QString name = value.toString().trimmed();
    // An unchanged name ends here, without touching the disk.
    if (name.isEmpty() || name == n->name)
        return false;
    // A slash or a dot name would make joinPath lead to some other folder than a sibling of this
    // one.
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..")) {
        showFailureBox(platform::Failure{texts::FolderNameRule}, BoxLayout::OwnLines);
        return false;
    }
    const QString to = platform::joinPath(n->parent->path, name);
    // Zero means success. The nodes are changed only after the disk, so a failure leaves the tree
    // matching it.
    if (const int error = platform::renameNoReplace(n->path, to)) {
        showFailureBox(platform::Failure{texts::CannotRenameFolder, {}, error}, BoxLayout::OwnLines);
        return false;
    }
    movePath(n, to);
    n->name = name;
    Q_EMIT dataChanged(index, index);
    return true;
}

Node *FolderModel::locate(const FolderItem &item)
{
    Node *root = m_top.children.front().get();
    if (item.kind == FolderItem::Desktop)
        return root->kind == FolderItem::Desktop ? root : nullptr;
    if (item.kind == FolderItem::Drives) {
        if (root->kind == FolderItem::Drives)
            return root;
        if (root->kind != FolderItem::Desktop)
            return nullptr;
        // The volume list is a child of the desktop root, so that root has to be listed before it
        // can be found.
        fetch(root);
        return childWhere(root, [](const Node *c) { return c->kind == FolderItem::Drives; });
    }

    return locateFolder(platform::absolutePath(item.path));
}

std::vector<Node *> FolderModel::startingPoints()
{
    Node *root = m_top.children.front().get();
    std::vector<Node *> starts;
    // A desktop root gives itself, the home entry if listed, and the volumes; a volume-list root
    // gives only the volumes; a folder root gives only itself.
    if (root->kind != FolderItem::Drives)
        starts.push_back(root);
    Node *drives = root;
    if (root->kind == FolderItem::Desktop) {
        fetch(root);
        if (Node *home = childWhere(root, [](const Node *c) { return c->home; }))
            starts.push_back(home);
        drives = childWhere(root, [](const Node *c) { return c->kind == FolderItem::Drives; });
    }
    // For a folder root, drives still points at that root, and the test on its kind keeps its
    // subfolders out.
    if (drives && drives->kind == FolderItem::Drives) {
        fetch(drives);
        for (auto &v : drives->children)
            starts.push_back(v.get());
    }
    return starts;
}

Node *FolderModel::locateFolder(const QString &path)
{
    // Start from the deepest place whose folder holds the path.
    Node *best = nullptr;
    QStringList namesFromBest;
    for (Node *s : startingPoints()) {
        if (s->path.isEmpty())
            continue;
        const std::optional<QStringList> names = namesBelow(s->path, path);
        // Fewest names left means the deepest place. For "/home/ann/docs", the volume "/" leaves
        // three names and the home folder "/home/ann" one, so home wins. On a tie the earlier
        // starting point stays, the root coming first.
        if (names && (!best || names->size() < namesFromBest.size())) {
            best = s;
            namesFromBest = *names;
        }
    }
    if (!best)
        return nullptr;

    Node *node = best;
    for (const QString &name : std::as_const(namesFromBest)) {
        // Has to precede both the search and insertFolder, or a later listing would add the same
        // folder again.
        fetch(node);
        const QString nextPath = platform::joinPath(node->path, name);
        Node *next =
            childWhere(node, [&](const Node *c) { return c->kind == FolderItem::Folder && c->path == nextPath; });
        if (!next) {
            // Hidden folders are not listed, and the folder may be newer than the listing.
            if (!isFolder(nextPath))
                return nullptr;
            next = insertFolder(node, nextPath, false);
        }
        node = next;
    }
    return node;
}

Node *FolderModel::createFolder(Node *parent)
{
    // Listed before the folder is made, so the listing cannot hold it a second time.
    fetch(parent);
    QString path;
    // Starts as "taken" so the loop runs. The plain name is tried first, then " (2)" up to "
    // (999)"; any other error stops at once, and if all are taken EEXIST itself is reported.
    int error = EEXIST;
    for (int n = 1; n < 1000 && error == EEXIST; ++n) {
        path = platform::joinPath(
            parent->path, n == 1 ? texts::NewFolderName : texts::NewFolderName + QStringLiteral(" (%1)").arg(n));
        error = platform::makeFolder(path);
    }
    if (error) {
        showFailureBox(platform::Failure{texts::CannotCreateFolder, {}, error}, BoxLayout::OwnLines);
        return nullptr;
    }
    return insertFolder(parent, path, true);
}

void FolderModel::fetch(Node *n)
{
    if (!n->fetched)
        fetchMore(indexOf(n));
}

Node *FolderModel::insertFolder(Node *parent, const QString &path, bool created)
{
    auto node = makeNode(path);
    node->parent = parent;
    node->created = created;
    // Folders follow the special entries at the top and are in name order among themselves.
    size_t row = 0;
    // With the volume list, home, "b" and "d" present, a new "c" passes the first three and stops
    // at "d", giving row 3. An equal name goes after the existing one.
    while (row < parent->children.size()) {
        const Node *c = parent->children[row].get();
        if (c->kind == FolderItem::Folder && !c->home && !c->volume && compareNumerically(c->name, node->name) > 0)
            break;
        ++row;
    }
    Node *raw = node.get();
    // Announced before the vector changes, as Qt requires. The insertion shifts only the owning
    // pointers; the nodes stay put, so pointers held in existing indexes remain valid.
    beginInsertRows(indexOf(parent), int(row), int(row));
    parent->children.insert(parent->children.begin() + qsizetype(row), std::move(node));
    endInsertRows();
    return raw;
}

std::vector<std::unique_ptr<Node>> FolderModel::list(const Node *n) const
{
    // Only builds the nodes; fetchMore links them into the tree. Special entries come first, the
    // order insertFolder keeps.
    std::vector<std::unique_ptr<Node>> list;
    switch (n->kind) {
    case FolderItem::Desktop: {
        auto drives = std::make_unique<Node>();
        drives->kind = FolderItem::Drives;
        drives->name = texts::DrivesName;
        list.push_back(std::move(drives));
        // Left out when the root already stands for home, which would otherwise appear beneath
        // itself.
        if (n->path != m_home && isFolder(m_home)) {
            auto node = makeNode(m_home);
            node->name = texts::HomeName;
            node->home = true;
            list.push_back(std::move(node));
        }
        for (auto &f : subfolders(n->path))
            list.push_back(std::move(f));
        break;
    }
    case FolderItem::Drives:
        for (const platform::Volume &v : platform::mountedVolumes()) {
            // A volume is an ordinary folder by kind, so expanding it lists its subfolders; the
            // flag affects its icon and its place in the order.
            auto node = makeNode(v.path);
            node->name = volumeName(v);
            node->volume = true;
            list.push_back(std::move(node));
        }
        break;
    case FolderItem::Folder:
        list = subfolders(n->path);
        break;
    }
    return list;
}

QIcon FolderModel::icon(const Node *n) const
{
    switch (n->kind) {
    case FolderItem::Desktop:
        return platform::placeIcon(platform::PlaceIcon::Desktop);
    case FolderItem::Drives:
        return platform::placeIcon(platform::PlaceIcon::Computer);
    case FolderItem::Folder:
        break;
    }
    // Only the Folder kind gets this far, and the flags tell volumes and home from plain folders.
    if (n->volume)
        return platform::placeIcon(platform::PlaceIcon::Drive);
    if (n->home)
        return platform::folderIcon(n->path);
    return platform::placeIcon(platform::PlaceIcon::Folder);
}
