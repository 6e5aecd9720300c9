#pragma once

#include "platform/FileCopy.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>

namespace cli {

// One line on stderr that says how far a split or a join is: file n of N, bytes done of all,
// rate and time left, redrawn a few times a second from the main thread. The copying thread
// only adds to a counter, so following the copy costs nothing that can be measured.
class Progress : public QObject, public platform::CopyObserver {
public:
    // fileSizes: the bytes of each file in order (the pieces of a split, the files of a join).
    Progress(const QString &task, const QList<qint64> &fileSizes);
    ~Progress() override;

    bool needsBytes() const override { return false; }
    void copied(const char *data, qint64 count) override;

    void start();
    // Clears the line, so a message can take its place; the next tick draws it again.
    void clearLine();
    void stop();

    // The line for done bytes after elapsedMs; exposed so its wording can be checked.
    static QString lineFor(const QString &task, const QList<qint64> &fileSizes, qint64 done, qint64 elapsedMs);

private:
    void draw();

    QString m_task;
    QList<qint64> m_fileSizes;
    std::atomic<qint64> m_done{0};
    QElapsedTimer m_clock;
    QTimer m_timer;
    bool m_shown = false;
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
