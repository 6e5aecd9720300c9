#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Small file and list helpers the tests share.

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts of a list widget's rows, in order (any class with count() and item(i)->text()).
template <class List>
QStringList itemsOf(const List *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// What a run of zorvik-cli left behind.
struct CliRun {
    int exitCode = -1; // -1: it did not end normally within two minutes
    QString out;
    QString err;
};

// Runs zorvik-cli with stdin a closed pipe, never a terminal, as a script would: nobody can answer
// a question. folder, when given, is its working folder.
inline CliRun runCli(const QStringList &args, const QString &folder = QString(),
                     const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProgram(QStringLiteral(ZORVIK_CLI_PATH));
    process.setArguments(args);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.setProcessEnvironment(env);
    process.start();
    process.closeWriteChannel();
    CliRun result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
