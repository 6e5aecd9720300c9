#pragma once

#include <QListWidget>
#include <QStringList>
#include <functional>

class QDropEvent;
class QMimeData;

// A list box that accepts files dropped from the desktop (text/uri-list, local files only).
// The names of the last drop stay in DroppedFiles, in drop order, until the next drop begins,
// unless KeepFiles is false. Otherwise it is an ordinary QListWidget: rows, selection and
// drawing belong to whoever owns the list.
class TDragListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TDragListBox(QWidget *parent = nullptr);

    const QStringList &DroppedFiles() const { return m_droppedFiles; }
    // For each entry of DroppedFiles: empty, or the name in \xNN form when its bytes are not
    // UTF-8. The entry of DroppedFiles is then only a look-alike that must not be acted on.
    const QStringList &undecodableFiles() const { return m_undecodableFiles; }
    bool KeepFiles = true;

    // While false, drags are not accepted at all, so the desktop shows the "no drop" cursor over
    // the list. The main window clears it while the list's page is busy.
    void setAcceptingDrops(bool accepting) { m_acceptingDrops = accepting; }
    bool acceptingDrops() const { return m_acceptingDrops; }

    // Sender, X, Y (client coordinates of the list), InClient. Called once per drop, after the
    // drop itself has been accepted and finished, so a message box shown by the handler never
    // keeps the program the files came from waiting.
    std::function<void(TDragListBox *sender, int x, int y, bool inClient)> OnDropFiles;

    // The local file names a drag carries, in its order. Other addresses (web pages, remote
    // files) are not files of this machine and are left out.
    static QStringList fileNamesOf(const QMimeData *data, QStringList *undecodable = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool wants(const QMimeData *data) const;
    bool acceptAsCopy(QDropEvent *event) const;

    bool m_acceptingDrops = true;
    QStringList m_droppedFiles;
    QStringList m_undecodableFiles;
};
