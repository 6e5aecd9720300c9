/*
 * Passes painting to the owner's function and draws nothing while none is set.
 */
#include "PaintBox.h"

#include <QPainter>

PaintBox::PaintBox(QWidget *parent) : QWidget(parent) {}

void PaintBox::paintEvent(QPaintEvent *)
{
    if (!m_paint)
        return;
    QPainter canvas(this);
    m_paint(canvas);
}
