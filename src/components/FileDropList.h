#pragma once

#include <QListWidget>
#include <QPoint>
#include <QStringList>

class QDropEvent;
class QMimeData;

// A list box that accepts files dropped from the desktop (text/uri-list, local files only).
// The names of the last drop stay in droppedFiles, in drop order, until the next drop begins,
// unless keepFiles is false. Otherwise it is an ordinary QListWidget: rows, selection and
// drawing belong to whoever owns the list.
class FileDropList : public QListWidget {
    Q_OBJECT

public:
    explicit FileDropList(QWidget *parent = nullptr);

    const QStringList &droppedFiles() const { return m_droppedFiles; }
    // For each entry of droppedFiles: empty, or the name in \xNN form when its bytes are not
    // UTF-8. The entry of droppedFiles is then only a look-alike that must not be acted on.
    const QStringList &undecodableFiles() const { return m_undecodableFiles; }

    // Whether the names of a drop stay in droppedFiles after filesDropped has been told of them
    // (or, with nobody listening, after the drop). True at first.
    void setKeepFiles(bool keep) { m_keepFiles = keep; }
    bool keepFiles() const { return m_keepFiles; }

    // While false, drags are not accepted at all, so the desktop shows the "no drop" cursor over
    // the list. The main window clears it while the list's page is busy.
    void setAcceptingDrops(bool accepting) { m_acceptingDrops = accepting; }
    bool acceptingDrops() const { return m_acceptingDrops; }

    // The local file names a drag carries, in its order. Other addresses (web pages, remote
    // files) are not files of this machine and are left out.
    static QStringList fileNamesOf(const QMimeData *data, QStringList *undecodable = nullptr);

Q_SIGNALS:
    // Once per drop, with droppedFiles holding its names: position in the list's client
    // coordinates, inClient whether that is inside the client area. Emitted after the drop itself
    // has been accepted and finished, so a message box shown by a receiver never keeps the program
    // the files came from waiting.
    void filesDropped(const QPoint &position, bool inClient);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool wants(const QMimeData *data) const;
    bool acceptAsCopy(QDropEvent *event) const;
    bool isHeard() const;

    bool m_keepFiles = true;
    bool m_acceptingDrops = true;
    QStringList m_droppedFiles;
    QStringList m_undecodableFiles;
};
