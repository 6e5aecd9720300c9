#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>

#include <memory>
#include <vector>

// One item of the folder chooser's namespace: the namespace root, the volume list, or a folder.
struct FolderItem {
    enum Kind { Desktop, Drives, Folder };
    Kind kind = Folder;
    QString path; // empty for Drives; for Desktop the folder it stands for
};

// The chooser's tree. Folders are listed when first expanded, so opening the chooser never walks
// a disk. Only folders made here with the new-folder button can be renamed, in place.
class FolderModel : public QAbstractItemModel {
    Q_OBJECT

public:
    struct Node {
        FolderItem::Kind kind = FolderItem::Folder;
        QString path;
        QString name;
        Node *parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        bool fetched = false;
        bool volume = false;
        bool home = false;
        bool created = false; // made here with the new-folder button, so it may be renamed
    };

    FolderModel(const FolderItem &root, QObject *parent);

    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(Node *node) const;
    QModelIndex rootIndex() const { return index(0, 0); }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Renames a folder made here; a name that cannot be used, or a rename that fails, is told
    // to the user and leaves the folder as it was.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The node of a place, listing folders down to it where needed. Null when the place is not
    // in this tree (outside the root).
    Node *locate(const FolderItem &item);

    // Makes a new folder in parent ("新しいフォルダ", numbered when taken) and puts it at its
    // sorted place. Null, after telling the user why, when it cannot be made.
    Node *createFolder(Node *parent);

private:
    // The first child of parent that pred accepts, or null.
    template <typename Pred>
    static Node *childWhere(Node *parent, Pred pred)
    {
        for (auto &child : parent->children) {
            if (pred(child.get()))
                return child.get();
        }
        return nullptr;
    }
    // The nodes a folder is looked for under: the root itself, the home folder and the volumes.
    std::vector<Node *> startingPoints();
    // The node of the folder at path (clean and absolute), listing folders down to it.
    Node *locateFolder(const QString &path);
    void fetch(Node *n);
    Node *insertFolder(Node *parent, const QString &path, bool created);
    std::vector<std::unique_ptr<Node>> list(const Node *n) const;
    QIcon icon(const Node *n) const;

    Node m_top;
    QString m_home;
};
