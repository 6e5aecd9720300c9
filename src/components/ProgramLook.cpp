/*
 * Supplies the program's font and its icon, whose pictures come from compiled-in resources.
 */
#include "ProgramLook.h"

#include <QResource>
#include <QSize>
#include <QString>

void loadProgramPictures()
{
    // The static's initialiser runs once, however often this is called.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(zorvik);
        return true;
    }();
    Q_UNUSED(loaded);
}

QFont programFont()
{
    QFont font;
    // Families are tried in this order, so the Japanese Windows faces win where installed.
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                      QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic"),
                      QStringLiteral("Source Han Sans JP"), QStringLiteral("Noto Sans CJK")});
    font.setPixelSize(12);
    return font;
}

QIcon programIcon()
{
    loadProgramPictures();
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral(":/icons/zorvik-%1.png").arg(size);
        // Sizes without a picture are skipped; the icon may even end up empty.
        if (QResource(file).isValid())
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}
