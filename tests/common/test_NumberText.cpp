/*
 * Checks that groupDigits puts a comma before each group of three digits counted from the right,
 * and none in a number of three digits or fewer.
 */
#include "common/NumberText.h"

#include <QTest>

class TestNumberText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void groupsDigits_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("three digits stay whole") << qint64(999) << "999";
        QTest::newRow("first comma") << qint64(1000) << "1,000";
        QTest::newRow("1.44 MB preset") << qint64(1457664) << "1,457,664";
        QTest::newRow("largest piece size") << qint64(2147483647) << "2,147,483,647";
        // This is 2^33, whose low 32 bits are zero, so a value narrowed on the way would come out
        // as "0".
        QTest::newRow("64-bit join total") << qint64(8589934592LL) << "8,589,934,592";
    }
    void groupsDigits()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(groupDigits(value), text);
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "test_NumberText.moc"
