#pragma once

#include "TestFiles.h"

#include <QDir>
#include <QProcessEnvironment>

// A zorvik-cli run inside a folder of the test's own, as a script would run it there.

// Bytes that differ from piece to piece and within a piece, so a piece out of place shows.
inline QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 257) & 0xff);
    return bytes;
}

// Runs zorvik-cli in folder, which is also its temporary folder, in a UTF-8 locale.
inline CliRun run(const QStringList &args, const QString &folder, int waitMs = 120000)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMP"), folder);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return runCli(args, folder, env, waitMs);
}

inline QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}
