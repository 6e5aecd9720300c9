#include "TextLabel.h"

#include <QFontMetrics>
#include <QPainter>

TextLabel::TextLabel(QWidget *parent) : QLabel(parent) {}

QStringList TextLabel::textLines() const
{
    QString text = this->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text.split(QLatin1Char('\r'));
}

int TextLabel::linePitch() const
{
    // One character height per line, as the layout's line positions assume; the font's own
    // leading would push the last lines out of their boxes.
    const int pixels = font().pixelSize();
    return pixels > 0 ? pixels : fontMetrics().height();
}

int TextLabel::textWidth() const
{
    int widest = 0;
    const QFontMetrics metrics(font());
    for (const QString &line : textLines())
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

void TextLabel::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    canvas.setFont(font());
    canvas.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QFontMetrics metrics(font());
    const int pitch = linePitch();
    // The baseline sits low in the line, where the ideographs fill the cell without spilling.
    const int baseline = qMin(qRound(pitch * 0.9), height() - 1);
    const QStringList lines = textLines();
    for (int i = 0; i < lines.size(); ++i) {
        const int advance = metrics.horizontalAdvance(lines[i]);
        int x = 0;
        if (alignment() & Qt::AlignRight)
            x = width() - advance;
        else if (alignment() & Qt::AlignHCenter)
            x = (width() - advance) / 2;
        canvas.drawText(x, i * pitch + baseline, lines[i]);
    }
}
