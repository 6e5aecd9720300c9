#pragma once

#include <QLabel>

#include <functional>

class QPainter;

// Status panel 0 shows no text of its own: the window paints the page glyph into it. The text
// is still kept, since it tells which glyph to paint.
class TOwnerDrawPanel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void(QPainter &, QLabel *, const QRect &)> OnDrawPanel;

protected:
    void paintEvent(QPaintEvent *event) override;
};
