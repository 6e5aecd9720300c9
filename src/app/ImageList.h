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
class ImageList {
public:
    ImageList(int width, int height, const QStringList &files);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int count() const { return int(m_glyphs.size()); }
    void draw(QPainter &canvas, int x, int y, int index) const;

private:
    int m_width;
    int m_height;
    QList<QSharedPointer<QSvgRenderer>> m_glyphs;
};
