#pragma once

#include <QDialog>
#include <QPersistentModelIndex>
#include <QString>

class FolderModel;
class FolderTree;
class QLabel;
class QPushButton;
class StatusLine;
struct FolderItem;

// The folder chooser's window: the instruction text, an optional status line, the tree and the
// new-folder, OK and cancel buttons. It tells whoever listens when it is up and on every change
// of selection, and is answered through setStatusText and setOkEnabled.
class FolderChooserDialog : public QDialog {
    Q_OBJECT

public:
    // caption: the instruction text, none when empty. onlyFolders: an item without a file-system
    // path cannot be confirmed.
    FolderChooserDialog(const FolderItem &root, const QString &caption, bool statusLine, bool onlyFolders,
                        QWidget *parent);

    const QString &chosenPath() const { return m_chosenPath; }
    const QString &chosenName() const { return m_chosenName; }

    void setStatusText(const QString &text);
    void setOkEnabled(bool enabled);

    // The item of a place becomes the one the tree opens on (listing the folders down to it).
    void selectItem(const FolderItem &item);

Q_SIGNALS:
    // Once, as the window first comes up and before anything is selected: the time to choose the
    // item it opens on (selectItem) and to place it.
    void shown();
    // The user or shown() moved the selection to another item; path is empty for an item
    // without one.
    void selectionChanged(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private Q_SLOTS:
    void currentChanged(const QModelIndex &current);
    void confirm();
    void newFolder();

private:
    void layOutControls();

    FolderModel *m_model;
    QLabel *m_caption;
    StatusLine *m_status;
    FolderTree *m_tree;
    QPushButton *m_newFolder;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPersistentModelIndex m_initial;
    bool m_onlyFolders;
    bool m_shown = false;
    QString m_chosenPath;
    QString m_chosenName;
};
