#include "ListStrings.h"

#include <QListWidget>
#include <QMetaObject>
#include <QThread>

namespace {

// Runs method on the list's thread and returns when it has run there.
template <typename Method>
void onListThread(QListWidget *list, Method method)
{
    if (QThread::currentThread() == list->thread())
        method();
    else
        QMetaObject::invokeMethod(list, method, Qt::BlockingQueuedConnection);
}

} // namespace

int ListBoxStrings::count() const
{
    int count = 0;
    onListThread(m_list, [&] { count = m_list->count(); });
    return count;
}

QString ListBoxStrings::at(int index) const
{
    QString text;
    onListThread(m_list, [&] {
        if (const QListWidgetItem *item = m_list->item(index))
            text = item->text();
    });
    return text;
}

void ListBoxStrings::clear()
{
    onListThread(m_list, [&] { m_list->clear(); });
}
