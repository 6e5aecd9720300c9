#pragma once

#include <QDialog>
#include <QPersistentModelIndex>
#include <QString>

class FolderModel;
class FolderTree;
class QLabel;
class QPushButton;
class StatusLine;
class TSHBrowseForFolderEx;
struct FolderItem;

// The folder chooser's window: the instruction text, an optional status line, the tree and the
// new-folder, OK and cancel buttons. It tells its owner when it is up and on every change of
// selection, and the owner answers through setStatusText and enableOK.
class BrowseDialog : public QDialog {
    Q_OBJECT

public:
    BrowseDialog(TSHBrowseForFolderEx *owner, const FolderItem &root, bool statusLine, QWidget *parent);

    const QString &chosenPath() const { return m_chosenPath; }
    const QString &chosenName() const { return m_chosenName; }

    void setStatusText(const QString &text);
    void enableOK(bool enable);

    // The item of a place becomes the one the tree opens on (listing the folders down to it).
    void selectItem(const FolderItem &item);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private Q_SLOTS:
    void currentChanged(const QModelIndex &current);
    void confirm();
    void newFolder();

private:
    TSHBrowseForFolderEx *m_owner;
    FolderModel *m_model;
    QLabel *m_caption;
    StatusLine *m_status;
    FolderTree *m_tree;
    QPushButton *m_newFolder;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPersistentModelIndex m_initial;
    bool m_shown = false;
    QString m_chosenPath;
    QString m_chosenName;
};
