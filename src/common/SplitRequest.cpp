#include "SplitRequest.h"

#include "BatchFile.h"
#include "MyData.h"
#include "Texts.h"
#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/WinConsts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace {

Refusal error(const QString &text, const QString &path = QString(), int errorNumber = 0)
{
    return Refusal{text, texts::CaptionError, platform::MB_ICONERROR | platform::MB_OK, path, errorNumber, {}};
}

} // namespace

const QList<SplitPreset> &splitPresets()
{
    static const QList<SplitPreset> presets = {
        {1457664, QStringLiteral("2HD(1.44MB)")},
        {1250304, QStringLiteral("2HD(1.25MB)")},
        {730112, QStringLiteral("2DD(720KB)")},
    };
    return presets;
}

qint64 pieceCount(qint64 size, qint32 splitSize)
{
    if (splitSize < 1 || size <= 0)
        return 0;
    return size / splitSize + (size % splitSize ? 1 : 0);
}

bool parseSplitSize(const QString &text, qint32 *size)
{
    const QString typed = text.trimmed();
    // The presets first: "1.44MB" names a floppy, not 1.44 million bytes.
    for (const SplitPreset &preset : splitPresets()) {
        const QString label = preset.label;                                     // 2HD(1.44MB)
        const QString kind = label.section(QLatin1Char('('), 0, 0);             // 2HD
        const QString capacity = label.section(QLatin1Char('('), 1).chopped(1); // 1.44MB
        const bool kindIsUnique = kind != QLatin1String("2HD") || preset.size == DefaultSplitSize;
        if (typed.compare(label, Qt::CaseInsensitive) == 0 || typed.compare(capacity, Qt::CaseInsensitive) == 0
            || (kindIsUnique && typed.compare(kind, Qt::CaseInsensitive) == 0)) {
            *size = preset.size;
            return true;
        }
    }
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,12})([KMG](?:B|IB)?)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(typed);
    if (!match.hasMatch())
        return false;
    const QString unit = match.captured(2).toUpper();
    qint64 factor = 1;
    if (!unit.isEmpty()) {
        const qint64 base = unit.size() == 2 ? 1000 : 1024; // KB is 1000, K and KiB are 1024
        const int power = unit.at(0) == QLatin1Char('K') ? 1 : unit.at(0) == QLatin1Char('M') ? 2 : 3;
        for (int i = 0; i < power; ++i)
            factor *= base;
    }
    const qint64 value = match.captured(1).toLongLong() * factor;
    if (value < 1 || value > 2147483647)
        return false;
    *size = qint32(value);
    return true;
}

Refusal checkSourceExists(const QString &path, qint64 *size)
{
    // One look answers both questions: a join asks this of every one of up to 32767 pieces.
    platform::FileStatus st;
    if (!platform::statusOf(path, &st))
        return error(texts::SourceGone, path, errno);
    if (!st.isRegular)
        return error(texts::SourceGone, path, st.isFolder ? EISDIR : EINVAL);
    if (size)
        *size = st.size;
    return {};
}

Refusal checkSourceNotEmpty(const QString &path)
{
    if (FileSizeOf(path) == 0)
        return Refusal{
            texts::SourceEmpty, texts::CaptionWarning, platform::MB_ICONWARNING | platform::MB_OK, path, 0, {}};
    return {};
}

Refusal checkPieceCount(qint64 sourceSize, qint32 splitSize)
{
    if (splitSize < 1 || pieceCount(sourceSize, splitSize) > MaxPieces)
        return error(texts::TooManyPieces);
    return {};
}

Refusal checkSplitDestination(const QString &folder, qint64 sourceSize, bool *removable)
{
    if (!FolderExists(folder))
        return error(texts::FolderNotReady, folder, QFileInfo::exists(folder) ? ENOTDIR : ENOENT);
    const QString root = platform::DriveRoot(folder);
    *removable = platform::GetDriveType(root) == platform::DRIVE_REMOVABLE;
    // A removable disk is not tested here: the worker asks for the next disk as each one fills.
    if (!*removable && !HasDiskSpace(root, sourceSize))
        return error(texts::NoRoom, folder, ENOSPC);
    return {};
}

Refusal checkBatchNamesUsable(const QStringList &pieceNames, const QString &sourceFile)
{
    // A name cmd.exe would read as something else must not end up in a file that joins and
    // deletes files on the receiver's machine; say why instead of writing a wrong batch file.
    QString reason;
    if (!checkBatchNames(pieceNames, ExtractFileName(sourceFile), &reason)) {
        Refusal refusal = error(texts::BatchCannotMake);
        refusal.detail = reason;
        return refusal;
    }
    return {};
}

Refusal checkBatchTarget(const QString &batchFile, const QString &sourceFile, const QString &destFolder,
                         const QStringList &pieceNames)
{
    // A batch file that its own commands overwrite runs on into the joined data.
    QString reason;
    if (!checkBatchFileName(batchFile, pieceNames, ExtractFileName(sourceFile), &reason)) {
        Refusal refusal = error(texts::BatchCannotMake);
        refusal.detail = reason;
        return refusal;
    }
    if (isSplitOwnFile(batchFile, sourceFile, destFolder, pieceNames)) {
        Refusal refusal = error(texts::BatchCannotMake);
        refusal.detail = texts::BatchIsSplitFile.arg(batchFile);
        return refusal;
    }
    return {};
}

Refusal writeBatchFor(const QString &batchFile, const QString &sourceFile, const QStringList &pieceNames)
{
    QString errorText;
    if (!writeBatchFile(batchFile, buildBatchText(pieceNames, ExtractFileName(sourceFile)), &errorText)) {
        Refusal refusal = error(texts::BatchWriteFailed);
        refusal.detail = platform::describeFailure(QString(), batchFile, errorText);
        return refusal;
    }
    return {};
}

QString piecesLeftText(const QString &destFolder, const QStringList &pieceNames, int onEarlierDisks)
{
    if (pieceNames.isEmpty())
        return QString();
    const QString folder = QDir::toNativeSeparators(destFolder);
    if (onEarlierDisks <= 0)
        return texts::SplitPiecesLeft.arg(pieceNames.size()).arg(folder, pieceNames.first(), pieceNames.last());
    if (onEarlierDisks >= pieceNames.size())
        return texts::SplitPiecesOnDisksTakenOut.arg(pieceNames.size()).arg(pieceNames.first(), pieceNames.last());
    return texts::SplitPiecesOnDisks.arg(pieceNames.size())
        .arg(pieceNames.at(onEarlierDisks), pieceNames.last(), folder, pieceNames.first(),
             pieceNames.at(onEarlierDisks - 1));
}

QString namesForBox(const QStringList &names, int most)
{
    if (names.size() <= most)
        return names.join(QStringLiteral("\r\n"));
    // The line that says how many more takes the place of one name.
    const int shown = qMax(0, most - 1);
    return QStringList(names.mid(0, shown)).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")
        + texts::MoreNames.arg(names.size() - shown);
}

QString boxText(const Refusal &refusal)
{
    return refusal.detail.isEmpty() ? refusal.text : refusal.text + QStringLiteral("\r\n") + refusal.detail;
}

QString lineText(const Refusal &refusal)
{
    QStringList reasons;
    if (refusal.errorNumber != 0)
        reasons << platform::systemErrorText(refusal.errorNumber);
    if (!refusal.detail.isEmpty())
        reasons << QString(refusal.detail).replace(QStringLiteral("\r\n"), QStringLiteral(": "));
    return platform::describeFailure(refusal.text, refusal.path, reasons.join(QStringLiteral(": ")),
                                     platform::FailureLayout::OneLine);
}
