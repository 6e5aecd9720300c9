#pragma once

#include "platform/FileCopy.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

// Someone else writing to a file while a split or a join reads it, at a moment the test chooses:
// the observer that follows the copy makes the change when the copy has handed on its block
// number at (counted from 0), that is while the file is still being read.

enum class FileChange { Grow, Shrink, Rewrite };

// Gives the file a last write long ago, so that a rewrite of the same size shows in the time of
// the last write even on a file system whose clock ticks coarser than the test runs.
inline bool ageFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::fromSecsSinceEpoch(978307200) /* 2001-01-01 UTC */, QFileDevice::FileModificationTime);
}

// Grow: 100 more bytes; Shrink: cut to size; Rewrite: the same size with other bytes.
inline bool changeFile(const QString &path, FileChange change, qint64 size = 0)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    switch (change) {
    case FileChange::Grow:
        return file.seek(file.size()) && file.write(QByteArray(100, 'G')) == 100;
    case FileChange::Shrink:
        return file.resize(size);
    case FileChange::Rewrite: {
        const QByteArray other(int(file.size()), 'R');
        return file.write(other) == other.size();
    }
    }
    return false;
}

class ChangeWhileCopying : public platform::CopyObserver {
public:
    ChangeWhileCopying(const QString &path, FileChange change, int at, qint64 shrinkTo = 0)
        : m_path(path), m_change(change), m_at(at), m_shrinkTo(shrinkTo)
    {}
    bool needsBytes() const override { return false; }
    void copied(const char *, qint64) override
    {
        if (m_calls++ == m_at)
            m_changed = changeFile(m_path, m_change, m_shrinkTo);
    }
    bool changed() const { return m_changed; }

private:
    QString m_path;
    FileChange m_change;
    int m_at;
    qint64 m_shrinkTo;
    int m_calls = 0;
    bool m_changed = false;
};
