#include "Shell.h"

#include <QProcess>
#include <QUrl>

namespace platform {

namespace {
ShellOpener &installed()
{
    static ShellOpener opener;
    return opener;
}
} // namespace

void setShellOpener(ShellOpener opener) { installed() = std::move(opener); }

const ShellOpener &shellOpener() { return installed(); }

bool ShellOpen(const QString &address)
{
    if (installed())
        return installed()(address);
    // Only a whole address with a scheme is handed on, and as one argument of its own, so no
    // text can turn into an option of the launcher or a command.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

} // namespace platform
