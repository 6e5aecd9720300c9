/*
 * Stands in for the program's message boxes, file dialogs and drive queries with answers a test
 * prepares. The constructors register the object as the service and the destructors pass null, so
 * two doubles of one kind must not overlap in lifetime. The box and dialog doubles take answers
 * from the front of a queue and note surprises in m_failures instead of stopping. A test therefore
 * has to call verify() at the end, which adds whatever was left in the queue.
 */
#include "Scripted.h"

ScriptedMessageBox::ScriptedMessageBox()
{
    platform::setMessageBoxService(this);
}
ScriptedMessageBox::~ScriptedMessageBox()
{
    platform::setMessageBoxService(nullptr);
}

namespace {

QString styleText(const BoxStyle &style)
{
    // These tables are indexed by the enumerators' integer values, so their order must follow the
    // enums, and a new enumerator needs an entry here.
    static const char *const buttons[] = {"Ok", "OkCancel", "YesNo"};
    static const char *const icons[] = {"None", "Error", "Question", "Warning", "Information"};
    static const char *const defaults[] = {"first", "second"};
    return QStringLiteral("%1, icon %2, %3 button default")
        .arg(QLatin1String(buttons[int(style.buttons)]), QLatin1String(icons[int(style.icon)]),
             QLatin1String(defaults[int(style.defaultButton)]));
}

} // namespace

ScriptedMessageBox &ScriptedMessageBox::expect(const QString &caption, const QString &text, BoxStyle style,
                                               platform::Answer answer, std::function<void()> onShow)
{
    m_expected.append({caption, text, style, answer, std::move(onShow)});
    return *this;
}

platform::Answer ScriptedMessageBox::show(const QString &text, const QString &caption, platform::Buttons buttons,
                                          platform::Icon icon, platform::DefaultButton defaultButton)
{
    // Unexpected boxes count too.
    ++m_shown;
    const BoxStyle style{buttons, icon, defaultButton};
    const QString seen = QStringLiteral("[%1] %2 (%3)").arg(caption, text, styleText(style));
    // The cancelling answer lets the program carry on, so the test can still reach verify().
    if (m_expected.isEmpty()) {
        m_failures << QStringLiteral("unexpected box ") + seen;
        return platform::cancelAnswerFor(buttons);
    }
    // The entry leaves the queue before onShow runs, so onShow may itself add expectations or
    // cause another box. A box that differs still uses up its entry and gets that entry's answer,
    // which keeps later boxes matched to their own.
    Expected e = m_expected.takeFirst();
    if (e.caption != caption || e.text != text || e.style != style)
        m_failures << QStringLiteral("box ") + seen
                + QStringLiteral(" where [%1] %2 (%3) was expected").arg(e.caption, e.text, styleText(e.style));
    if (e.onShow)
        e.onShow();
    return e.answer;
}

bool ScriptedMessageBox::verify(QString *why) const
{
    QStringList problems = m_failures;
    for (const Expected &e : m_expected)
        problems << QStringLiteral("expected box never came: [%1] %2").arg(e.caption, e.text);
    // Written on success as well, when it becomes an empty string.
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
    // The whole list is one answer, for one dialog. An empty list takes a place in the queue as a
    // cancel, unlike an empty queue, which is a failure.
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
    // Stored before the queue is looked at, so a test can inspect the request of an unexpected
    // dialog too.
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
    // The query is counted already, and out stays untouched.
    if (!available)
        return false;
    out->sectorsPerCluster = sectorsPerCluster;
    out->bytesPerSector = bytesPerSector;
    // Free space is in whole clusters: with the default 512-byte clusters, setFreeBytes(1457664)
    // gives 2847, while setFreeBytes(1000) gives 1, that is 512 bytes.
    out->freeClusters = freeClusters;
    out->totalClusters = totalClusters;
    return true;
}
