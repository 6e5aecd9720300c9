#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "FatFloppy.h"
#include "TestFiles.h"

#include <cerrno>
#include <memory>

class TestFolders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_floppy = std::make_unique<FatFloppy>(m_dir.filePath(QStringLiteral("fat")));
    }

    // A rename that may not replace leaves whatever holds the new name as it was, for a file (a
    // finished piece taking its name) and for a folder (renamed in the folder chooser). FAT has
    // no such rename in the kernel and no hard links: there the look before the rename is all
    // that keeps the other file, so the FAT rows are the ones that take that way.
    void renameNeverReplaces_data()
    {
        QTest::addColumn<bool>("onFat");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("taken");
        for (const bool onFat : {false, true}) {
            for (const bool folder : {false, true}) {
                for (const bool taken : {false, true}) {
                    const QString tag = QStringLiteral("%1, %2, name %3")
                                            .arg(onFat ? QStringLiteral("FAT") : QStringLiteral("local disk"),
                                                 folder ? QStringLiteral("folder") : QStringLiteral("file"),
                                                 taken ? QStringLiteral("taken") : QStringLiteral("free"));
                    QTest::newRow(qPrintable(tag)) << onFat << folder << taken;
                }
            }
        }
    }
    void renameNeverReplaces()
    {
        QFETCH(bool, onFat);
        QFETCH(bool, folder);
        QFETCH(bool, taken);
        if (onFat && !m_floppy->mounted())
            QSKIP(qPrintable(m_floppy->why()));
        const QString base = onFat ? m_floppy->path() : m_dir.path();
        // Short names of one case: FAT keeps 8.3 names and knows no case.
        const QString from = base + QStringLiteral("/from") + QString::number(++m_round);
        const QString to = base + QStringLiteral("/to") + QString::number(m_round);
        // The folder is empty: fusefat loses the entries of a folder renamed on it, whoever
        // renames it, and that is not what is tested here.
        if (folder)
            QVERIFY(QDir().mkdir(from));
        else
            QVERIFY(writeFile(from, "moved"));
        if (taken)
            QVERIFY(writeFile(to, "there"));

        const int result = platform::renameNoReplace(from, to);

        if (taken) {
            QCOMPARE(result, EEXIST);
            QCOMPARE(readFile(to), QByteArray("there"));
            QVERIFY(folder ? QFileInfo(from).isDir() : readFile(from) == "moved");
        } else {
            QCOMPARE(result, 0);
            QVERIFY(!QFileInfo::exists(from));
            QVERIFY(folder ? QFileInfo(to).isDir() : readFile(to) == "moved");
        }
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FatFloppy> m_floppy;
    int m_round = 0;
};

QTEST_GUILESS_MAIN(TestFolders)
#include "test_Folders.moc"
