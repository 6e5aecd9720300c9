/*
 * Serves a list widget's rows to callers on other threads by running each access on the widget's
 * own thread.
 */
#include "ListStrings.h"

#include "platform/Thread.h"

#include <QListWidget>

int ListBoxStrings::count() const
{
    int count = 0;
    platform::runOnThreadOf(m_list, [&] { count = m_list->count(); });
    return count;
}

QString ListBoxStrings::at(int index) const
{
    QString text;
    platform::runOnThreadOf(m_list, [&] {
        // item() is null for an index out of range, which leaves text empty.
        if (const QListWidgetItem *item = m_list->item(index))
            text = item->text();
    });
    return text;
}

void ListBoxStrings::clear()
{
    platform::runOnThreadOf(m_list, [&] { m_list->clear(); });
}
