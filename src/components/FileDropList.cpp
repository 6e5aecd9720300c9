#include "FileDropList.h"

#include "platform/Paths.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaMethod>
#include <QMimeData>
#include <QUrl>

FileDropList::FileDropList(QWidget *parent) : QListWidget(parent)
{
    // Drag events arrive at the viewport; both must take drops or Qt passes them to the parent.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Files come in from outside only; rows are never dragged out or moved by dragging.
    setDragDropMode(QAbstractItemView::DropOnly);
}

QStringList FileDropList::fileNamesOf(const QMimeData *data, QStringList *undecodable)
{
    QStringList names;
    if (undecodable)
        undecodable->clear();
    if (!data)
        return names;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        names << url.toLocalFile();
        if (undecodable) {
            // The address carries the name's exact bytes, percent-encoded; toLocalFile has
            // already turned any that are not UTF-8 into U+FFFD.
            const QByteArray raw = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
            *undecodable << (platform::isExactName(raw) ? QString() : platform::escapedName(raw));
        }
    }
    return names;
}

bool FileDropList::wants(const QMimeData *data) const
{
    if (!m_acceptingDrops || !data || !data->hasUrls())
        return false;
    // A uri-list that names nothing is still a file drop, one the lists' handlers answer with
    // their message; a list of nothing but web addresses is not.
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty())
        return true;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

bool FileDropList::isHeard() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&FileDropList::filesDropped));
}

bool FileDropList::acceptAsCopy(QDropEvent *event) const
{
    // Never take a drop as a move: the program that offered the files could delete its copies,
    // while we only read the names.
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    event->accept();
    return true;
}

void FileDropList::dragEnterEvent(QDragEnterEvent *event)
{
    if (!wants(event->mimeData()) || !acceptAsCopy(event))
        event->ignore();
}

void FileDropList::dragMoveEvent(QDragMoveEvent *event)
{
    // Asked again on every move, so a page that became busy during the drag refuses it at once.
    if (!wants(event->mimeData()) || !acceptAsCopy(event))
        event->ignore();
}

void FileDropList::dropEvent(QDropEvent *event)
{
    if (!wants(event->mimeData()) || !acceptAsCopy(event)) {
        event->ignore();
        return;
    }

    m_droppedFiles.clear();
    m_undecodableFiles.clear();
    QStringList names;
    QStringList undecodable;
    const bool heard = isHeard();
    if (heard || m_keepFiles)
        names = fileNamesOf(event->mimeData(), &undecodable);
    m_droppedFiles = names;
    m_undecodableFiles = undecodable;

    if (!heard) {
        if (!m_keepFiles) {
            m_droppedFiles.clear();
            m_undecodableFiles.clear();
        }
        return;
    }

    const QPoint at = event->position().toPoint();
    const bool inClient = viewport()->rect().contains(at);
    // A receiver may show a message box. Telling it from inside the drop would hold the other
    // program's drag open until the box is answered, so the signal goes out right after the drop
    // has been finished. Each one puts back its own names, in case another drop came in between.
    QMetaObject::invokeMethod(
        this,
        [this, names, undecodable, at, inClient] {
            m_droppedFiles = names;
            m_undecodableFiles = undecodable;
            Q_EMIT filesDropped(at, inClient);
            if (!m_keepFiles) {
                m_droppedFiles.clear();
                m_undecodableFiles.clear();
            }
        },
        Qt::QueuedConnection);
}
