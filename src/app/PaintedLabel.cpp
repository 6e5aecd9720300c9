/*
 * Replaces the label's own painting with a callback, so without one no text appears.
 */
#include "PaintedLabel.h"

#include <QPainter>

void PaintedLabel::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(palette().brush(QPalette::Window));
    canvas.setFont(font());
    if (m_paint)
        m_paint(canvas, this, rect());
}
