#include "DragList.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

TDragListBox::TDragListBox(QWidget *parent) : QListWidget(parent)
{
    setAcceptDrops(true);
}

// Drop handling is filled in with the drop feature; until then nothing is accepted.
void TDragListBox::dragEnterEvent(QDragEnterEvent *event) { event->ignore(); }
void TDragListBox::dragMoveEvent(QDragMoveEvent *event) { event->ignore(); }
void TDragListBox::dropEvent(QDropEvent *event) { event->ignore(); }
