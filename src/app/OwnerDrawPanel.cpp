/*
 * Readies a painter with no pen, the window brush and the panel's font for a callback.
 */
#include "OwnerDrawPanel.h"

#include <QPainter>

void TOwnerDrawPanel::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(palette().brush(QPalette::Window));
    canvas.setFont(font());
    if (OnDrawPanel)
        OnDrawPanel(canvas, this, rect());
}
