// The main window's plan at its limit: 32767 piece names into the split list, and the first
// paint of the window with that list. Run by bench/compare; not part of the test suite.
#include "app/MainWindow.h"
#include "components/FileDropList.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class BenchSplitPlan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_source = m_dir.filePath(QStringLiteral("source.bin"));
        QFile f(m_source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 32767 pieces of the window's first size, 1.44 MB; the file is sparse, so it takes no
        // room on the disk.
        QVERIFY(f.resize(qint64(32767) * 1457664));
    }

    void splitPlan32767()
    {
        MainWindow window;
        auto *list = window.findChild<FileDropList *>(QStringLiteral("lstCut"));
        QVERIFY(list);
        QBENCHMARK {
            // The file opened as "Open with" hands it over: the window plans it at once.
            window.openCommandLineFiles({QFile::encodeName(m_source)});
        }
        QCOMPARE(list->count(), 32767);
    }

    void firstPaintOf32767()
    {
        QBENCHMARK {
            MainWindow window;
            window.openCommandLineFiles({QFile::encodeName(m_source)});
            window.show();
            // grab() paints the whole window now, as its first expose would.
            const QPixmap shot = window.grab();
            QVERIFY(!shot.isNull());
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_source;
};

QTEST_MAIN(BenchSplitPlan)
#include "bench_SplitPlan.moc"
