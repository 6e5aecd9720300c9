#pragma once

#include "platform/WorkerViews.h"

class QListWidget;

// The rows of a list widget as the join worker reads them. A widget may only be touched on the
// thread it lives on, so a call from any other thread is carried over to that thread and waits
// there for its answer; on the widget's own thread it is served at once.
//
// The list must outlive every call made through this object. It is not owned.
class ListWidgetRows : public platform::StringRows {
public:
    explicit ListWidgetRows(QListWidget *list) : m_list(list) {}

    int count() const override;
    QString at(int index) const override; // empty for an index outside the list
    void clear() override;

private:
    QListWidget *m_list;
};
