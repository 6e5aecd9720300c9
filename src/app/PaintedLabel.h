#pragma once

#include <QLabel>

#include <functional>

class QPainter;

// A label that shows no text of its own: its owner paints into it (the status bar's first panel,
// where the window draws the page glyph). The text is still kept, since it tells the owner what
// to paint.
class PaintedLabel : public QLabel {
public:
    using QLabel::QLabel;
    using Paint = std::function<void(QPainter &, QLabel *, const QRect &)>;
    void setPainter(Paint paint) { m_paint = std::move(paint); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Paint m_paint;
};
