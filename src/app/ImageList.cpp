#include "ImageList.h"

#include <QPainter>
#include <QRectF>

ImageList::ImageList(int width, int height, const QStringList &files) : m_width(width), m_height(height)
{
    for (const QString &file : files) {
        auto glyph = QSharedPointer<QSvgRenderer>::create(file);
        // Every glyph is built into the program; one that does not load is a broken build.
        Q_ASSERT_X(glyph->isValid(), "ImageList", qPrintable(file));
        m_glyphs.append(glyph);
    }
}

void ImageList::draw(QPainter &canvas, int x, int y, int index) const
{
    if (index >= 0 && index < m_glyphs.size())
        m_glyphs[index]->render(&canvas, QRectF(x, y, m_width, m_height));
}
