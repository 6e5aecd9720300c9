/*
 * Passes open and save requests to the one registered service and rewrites the program's '|'
 * filters for Qt. With no service, or when nobodyAnswers() is true, the result is empty, which
 * reads as a cancel.
 */
#include "FileDialogs.h"
#include "MessageBox.h"

namespace platform {

namespace {
FileDialogService *g_fileDialogs = nullptr;
}

void setFileDialogService(FileDialogService *service)
{
    g_fileDialogs = service;
}
FileDialogService *fileDialogService()
{
    return g_fileDialogs;
}

QStringList getOpenFileNames(QWidget *parent, const OpenDialogRequest &request)
{
    return g_fileDialogs && !nobodyAnswers() ? g_fileDialogs->getOpenFileNames(parent, request) : QStringList();
}

QString getSaveFileName(QWidget *parent, const SaveDialogRequest &request)
{
    return g_fileDialogs && !nobodyAnswers() ? g_fileDialogs->getSaveFileName(parent, request) : QString();
}

QStringList qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Parts go in pairs, so a last description without a pattern is dropped:
    // "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : patterns)
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        result << parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

} // namespace platform
