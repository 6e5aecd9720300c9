#pragma once

#include <QListWidget>
#include <QStringList>
#include <functional>

// A list box that accepts files dropped from the desktop. The names of the last drop stay in
// DroppedFiles (in drop order) until the next drop begins, unless KeepFiles is false.
class TDragListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TDragListBox(QWidget *parent = nullptr);

    const QStringList &DroppedFiles() const { return m_droppedFiles; }
    bool KeepFiles = true;

    // Sender, X, Y (client coordinates of the list), InClient
    std::function<void(TDragListBox *sender, int x, int y, bool inClient)> OnDropFiles;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QStringList m_droppedFiles;
};
