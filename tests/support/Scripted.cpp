#include "Scripted.h"

ScriptedMessageBox::ScriptedMessageBox()
{
    platform::setMessageBoxService(this);
}
ScriptedMessageBox::~ScriptedMessageBox()
{
    platform::setMessageBoxService(nullptr);
}

ScriptedMessageBox &ScriptedMessageBox::expect(const QString &caption, const QString &text, unsigned flags, int answer,
                                               std::function<void()> onShow)
{
    m_expected.append({caption, text, flags, answer, std::move(onShow)});
    return *this;
}

int ScriptedMessageBox::show(const QString &text, const QString &caption, unsigned flags)
{
    ++m_shown;
    const QString seen = QStringLiteral("[%1] %2 (0x%3)").arg(caption, text, QString::number(flags, 16));
    if (m_expected.isEmpty()) {
        m_failures << QStringLiteral("unexpected box ") + seen;
        return platform::cancelAnswerFor(flags);
    }
    Expected e = m_expected.takeFirst();
    if (e.caption != caption || e.text != text || e.flags != flags)
        m_failures << QStringLiteral("box ") + seen
                + QStringLiteral(" where [%1] %2 (0x%3) was expected")
                      .arg(e.caption, e.text, QString::number(e.flags, 16));
    if (e.onShow)
        e.onShow();
    return e.answer;
}

bool ScriptedMessageBox::verify(QString *why) const
{
    QStringList problems = m_failures;
    for (const Expected &e : m_expected)
        problems << QStringLiteral("expected box never came: [%1] %2").arg(e.caption, e.text);
    if (why)
        *why = problems.join(QLatin1Char('\n'));
    return problems.isEmpty();
}

ScriptedFileDialogs::ScriptedFileDialogs()
{
    platform::setFileDialogService(this);
}
ScriptedFileDialogs::~ScriptedFileDialogs()
{
    platform::setFileDialogService(nullptr);
}

ScriptedFileDialogs &ScriptedFileDialogs::nextOpen(const QStringList &files)
{
    m_open.append(files);
    return *this;
}

ScriptedFileDialogs &ScriptedFileDialogs::nextSave(const QString &file)
{
    m_save.append(file);
    return *this;
}

QStringList ScriptedFileDialogs::getOpenFileNames(QWidget *, const platform::OpenDialogRequest &request)
{
    lastOpen = request;
    if (m_open.isEmpty()) {
        m_failures << QStringLiteral("unexpected open dialog: ") + request.title;
        return {};
    }
    return m_open.takeFirst();
}

QString ScriptedFileDialogs::getSaveFileName(QWidget *, const platform::SaveDialogRequest &request)
{
    lastSave = request;
    if (m_save.isEmpty()) {
        m_failures << QStringLiteral("unexpected save dialog: ") + request.title;
        return {};
    }
    return m_save.takeFirst();
}

bool ScriptedFileDialogs::verify(QString *why) const
{
    QStringList problems = m_failures;
    if (!m_open.isEmpty() || !m_save.isEmpty())
        problems << QStringLiteral("scripted dialogs left unanswered");
    if (why)
        *why = problems.join(QLatin1Char('\n'));
    return problems.isEmpty();
}

FakeDrive::FakeDrive()
{
    platform::setDriveService(this);
}
FakeDrive::~FakeDrive()
{
    platform::setDriveService(nullptr);
}

bool FakeDrive::diskFreeSpace(const QString &, platform::DiskFreeSpace *out)
{
    ++queries;
    if (!available)
        return false;
    out->sectorsPerCluster = sectorsPerCluster;
    out->bytesPerSector = bytesPerSector;
    out->freeClusters = freeClusters;
    out->totalClusters = totalClusters;
    return true;
}
