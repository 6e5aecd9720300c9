#pragma once

#include "platform/FileCopy.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>

namespace cli {

// How far a split or a join is: file n of N, bytes done of all, rate and time left, from the
// main thread a few times a second. The copying thread only adds to a counter, so following the
// copy costs nothing that can be measured.
// On a terminal it is one line, redrawn in place and cut to the terminal's width. Elsewhere (a
// log file, a pipe) it is a plain line each time a file is complete, with no carriage returns or
// escape sequences to litter the log. Time spent waiting at a question does not count towards
// the rate.
class Progress : public QObject, public platform::CopyObserver {
public:
    // fileSizes: the bytes of each file in order (the pieces of a split, the files of a join).
    Progress(const QString &task, const QList<qint64> &fileSizes);
    // Files of pieceSize bytes whose number is known only at the end (a split of standard
    // input): the line tells the file and the bytes so far, and the rate, but no total.
    Progress(const QString &task, qint64 pieceSize);
    ~Progress() override;

    bool needsBytes() const override { return false; }
    void copied(const char *data, qint64 count) override;

    void start();
    // Milliseconds since start() without those spent waiting at a question.
    qint64 activeMs() const;
    // Clears the line, so a message can take its place; the next tick draws it again.
    void clearLine();
    void stop();

    // The line for done bytes after elapsedMs, fitted into columns - 1 terminal columns (the
    // last column would wrap on some terminals) by leaving out the parts at its end; 0 columns:
    // no limit. Exposed so its wording and fitting can be checked.
    static QString lineFor(const QString &task, const QList<qint64> &fileSizes, qint64 done, qint64 elapsedMs,
                           int columns = 0);
    static QString openEndedLineFor(const QString &task, qint64 pieceSize, qint64 done, qint64 elapsedMs,
                                    int columns = 0);
    // The columns text takes on a terminal: two for East Asian wide characters.
    static int columnsOf(const QString &text);

private:
    void draw();
    QString line(qint64 done, int columns) const;
    int filesComplete(qint64 done) const;
    void pause();
    void resume();

    QString m_task;
    QList<qint64> m_fileSizes;
    qint64 m_pieceSize = 0; // files of this size, as many as come; 0: m_fileSizes
    std::atomic<qint64> m_done{0};
    QElapsedTimer m_clock;
    QElapsedTimer m_pauseClock; // valid while a question waits
    qint64 m_pausedMs = 0;
    QTimer m_timer;
    bool m_terminal = false;
    bool m_shown = false;
    int m_linesDone = -1; // without a terminal: files complete when the last line was printed
};

// Hands every copied block to two observers (a progress line and the checksums).
class ObserverPair : public platform::CopyObserver {
public:
    ObserverPair(platform::CopyObserver *first, platform::CopyObserver *second) : m_first(first), m_second(second) {}
    bool needsBytes() const override
    {
        return (m_first && m_first->needsBytes()) || (m_second && m_second->needsBytes());
    }
    // Only one of the two reads the bytes; it lends the blocks.
    char *lendBlock(qint64 *size) override
    {
        char *block = m_first ? m_first->lendBlock(size) : nullptr;
        return block || !m_second ? block : m_second->lendBlock(size);
    }
    void copied(const char *data, qint64 count) override
    {
        if (m_first)
            m_first->copied(data, count);
        if (m_second)
            m_second->copied(data, count);
    }
    void copiedZeros(qint64 count) override
    {
        if (m_first)
            m_first->copiedZeros(count);
        if (m_second)
            m_second->copiedZeros(count);
    }
    void settle() override
    {
        if (m_first)
            m_first->settle();
        if (m_second)
            m_second->settle();
    }

private:
    platform::CopyObserver *m_first;
    platform::CopyObserver *m_second;
};

} // namespace cli
