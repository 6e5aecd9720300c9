#include "Shell.h"

#include <QProcess>
#include <QUrl>

#include <memory>

namespace platform {

namespace {
// How long the hourglass waits for the launcher's verdict.
constexpr int LaunchWaitMs = 3000;

ShellOpener &installed()
{
    static ShellOpener opener;
    return opener;
}
} // namespace

void setShellOpener(ShellOpener opener)
{
    installed() = std::move(opener);
}

const ShellOpener &shellOpener()
{
    return installed();
}

bool shellOpen(const QString &address)
{
    if (installed())
        return installed()(address);
    // Only a whole address with a scheme is handed on, and as one argument of its own, so no
    // text can turn into an option of the launcher or a command.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    // xdg-open says by its exit status whether the desktop has a program for the address; a
    // launch that merely started the launcher proves nothing. Most desktops' openers hand the
    // address on and return at once. Where xdg-open runs the browser itself it returns only
    // when the browser closes: still running after a while means the program is up.
    auto launcher = std::make_unique<QProcess>();
    launcher->setProgram(QStringLiteral("xdg-open"));
    launcher->setArguments({url.toString(QUrl::FullyEncoded)});
    launcher->setStandardInputFile(QProcess::nullDevice());
    launcher->setProcessChannelMode(QProcess::ForwardedChannels);
    launcher->start();
    if (!launcher->waitForStarted())
        return false;
    if (launcher->waitForFinished(LaunchWaitMs))
        return launcher->exitStatus() == QProcess::NormalExit && launcher->exitCode() == 0;
    // Left running with the program it started: it owns itself from here and goes when it ends.
    QProcess *running = launcher.release();
    QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
    return true;
}

} // namespace platform
