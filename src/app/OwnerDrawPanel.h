#pragma once

#include <QLabel>

#include <functional>

class QPainter;

// Status panel 0 shows no text of its own: the window paints the page glyph into it. The text
// is still kept, since it tells which glyph to paint.
class OwnerDrawPanel : public QLabel {
public:
    using QLabel::QLabel;
    using Paint = std::function<void(QPainter &, QLabel *, const QRect &)>;
    void setPainter(Paint paint) { m_paint = std::move(paint); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Paint m_paint;
};
