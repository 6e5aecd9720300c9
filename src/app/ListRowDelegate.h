#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Both lists draw their rows through the window; this only prepares the colours of the row's
// state and draws the focus frame afterwards.
class ListRowDelegate : public QStyledItemDelegate {
public:
    using DrawRow = std::function<void(int index, QPainter &canvas, const QRect &rect)>;

    ListRowDelegate(QObject *parent, DrawRow drawRow, std::function<int()> rowHeight)
        : QStyledItemDelegate(parent), m_drawRow(std::move(drawRow)), m_rowHeight(std::move(rowHeight))
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    DrawRow m_drawRow;
    std::function<int()> m_rowHeight;
};
