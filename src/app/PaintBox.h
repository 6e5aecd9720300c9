#pragma once

#include <QWidget>

#include <functional>

class QPainter;

// A plain surface that its owner paints through the function setPainter gives it.
class PaintBox : public QWidget {
    Q_OBJECT

public:
    explicit PaintBox(QWidget *parent = nullptr);
    void setPainter(std::function<void(QPainter &canvas)> paint) { m_paint = std::move(paint); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(QPainter &canvas)> m_paint;
};
