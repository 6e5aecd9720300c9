#pragma once

#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <QSvgRenderer>

class QPainter;

// A row of small glyphs of one size, drawn through their transparency. Each glyph is a vector
// picture drawn on its pixel grid, so it stays sharp on screens with 1x and 2x pixels alike. The
// pictures are rendered by the program itself, not through an image plugin that a machine may
// lack: a missing plugin would leave the lists and the status bar silently blank.
class TImageList {
public:
    TImageList(int width, int height, const QStringList &files);

    int Width;
    int Height;
    int Count() const { return int(m_glyphs.size()); }
    void Draw(QPainter &canvas, int x, int y, int index) const;

private:
    QList<QSharedPointer<QSvgRenderer>> m_glyphs;
};
