/*
 * Runs each access to the list on the widget's thread and brings the answer back through a local.
 */
#include "ListWidgetRows.h"

#include "platform/WorkerThread.h"

#include <QListWidget>

int ListWidgetRows::count() const
{
    int count = 0;
    // The lambda writes to this frame's count, so it must have run before the call returns.
    platform::runOnThreadOf(m_list, [&] { count = m_list->count(); });
    return count;
}

QString ListWidgetRows::at(int index) const
{
    QString text;
    platform::runOnThreadOf(m_list, [&] {
        if (const QListWidgetItem *item = m_list->item(index))
            text = item->text();
    });
    return text;
}

void ListWidgetRows::clear()
{
    platform::runOnThreadOf(m_list, [&] { m_list->clear(); });
}
