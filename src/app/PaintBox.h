#pragma once

#include <QWidget>

#include <functional>

class QPainter;

// A plain surface that its owner paints through OnPaint.
class TPaintBox : public QWidget {
    Q_OBJECT

public:
    explicit TPaintBox(QWidget *parent = nullptr);
    std::function<void(QPainter &canvas)> OnPaint;

protected:
    void paintEvent(QPaintEvent *event) override;
};
