#include "Progress.h"

#include "Cli.h"
#include "platform/Files.h"

#include <cstdio>

namespace cli {

namespace {

QString bytesText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    static const char *units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

// parts joined, fitted into columns - 1 terminal columns (the last column would wrap on some
// terminals) by leaving out the parts at its end; 0 columns: no limit. On a narrow terminal the
// last parts are left out whole rather than cut, so that the line never wraps and floods the
// screen.
QString fitted(QStringList parts, int columns)
{
    QString line = parts.join(QStringLiteral("  "));
    if (columns <= 0)
        return line;
    while (parts.size() > 1 && Progress::columnsOf(line) > columns - 1) {
        parts.removeLast();
        line = parts.join(QStringLiteral("  "));
    }
    while (!line.isEmpty() && Progress::columnsOf(line) > columns - 1)
        line.chop(1);
    return line;
}

QString durationText(qint64 seconds)
{
    if (seconds >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
}

} // namespace

Progress::Progress(const QString &task, const QList<qint64> &fileSizes) : m_task(task), m_fileSizes(fileSizes)
{
    m_timer.setInterval(250);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { draw(); });
}

Progress::Progress(const QString &task, qint64 pieceSize) : Progress(task, QList<qint64>())
{
    m_pieceSize = qMax<qint64>(pieceSize, 1);
}

Progress::~Progress()
{
    stop();
}

void Progress::copied(const char *, qint64 count)
{
    m_done.fetch_add(count, std::memory_order_relaxed);
}

void Progress::start()
{
    m_terminal = platform::isTerminal(platform::StandardStream::Error);
    m_clock.start();
    m_timer.start();
    setBeforeMessage([this] { clearLine(); });
    setQuestionHooks([this] { pause(); }, [this] { resume(); });
    draw();
}

void Progress::clearLine()
{
    if (!m_shown)
        return;
    m_shown = false;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

void Progress::stop()
{
    if (m_timer.isActive() && !m_terminal)
        draw(); // the last file's line, when it completed since the last tick
    m_timer.stop();
    setBeforeMessage({});
    setQuestionHooks({}, {});
    clearLine();
}

void Progress::pause()
{
    if (!m_pauseClock.isValid())
        m_pauseClock.start();
}

void Progress::resume()
{
    if (m_pauseClock.isValid())
        m_pausedMs += m_pauseClock.elapsed();
    m_pauseClock.invalidate();
}

qint64 Progress::activeMs() const
{
    return m_clock.elapsed() - m_pausedMs - (m_pauseClock.isValid() ? m_pauseClock.elapsed() : 0);
}

int Progress::columnsOf(const QString &text)
{
    int columns = 0;
    for (const uint c : text.toUcs4()) {
        // The East Asian wide and full-width ranges; everything this program prints is in them
        // or in ASCII.
        const bool wide = (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf && c != 0x303f)
            || (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f)
            || (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x1f300 && c <= 0x1faff)
            || (c >= 0x20000 && c <= 0x3fffd);
        columns += wide ? 2 : 1;
    }
    return columns;
}

QString Progress::lineFor(const QString &task, const QList<qint64> &fileSizes, qint64 done, qint64 elapsedMs,
                          int columns)
{
    qint64 total = 0;
    for (const qint64 size : fileSizes)
        total += size;
    // The file being written is the first one not yet complete.
    int current = 0;
    qint64 before = 0;
    while (current < fileSizes.size() - 1 && before + fileSizes.at(current) <= done) {
        before += fileSizes.at(current);
        ++current;
    }
    // From the most to the least needed.
    QStringList parts{QStringLiteral("%1 %2/%3").arg(task).arg(current + 1).arg(fileSizes.size()),
                      QStringLiteral("%1 / %2").arg(bytesText(done), bytesText(total))};
    if (elapsedMs > 0 && done > 0) {
        const double rate = double(done) * 1000 / double(elapsedMs);
        parts << QStringLiteral("%1/s").arg(bytesText(qint64(rate)))
              << QStringLiteral("残り %1").arg(durationText(qint64((total - done) / rate + 0.5)));
    }
    return fitted(parts, columns);
}

QString Progress::openEndedLineFor(const QString &task, qint64 pieceSize, qint64 done, qint64 elapsedMs, int columns)
{
    // The file being written: a file just filled is done, and the next one may never come.
    const qint64 current = qMax<qint64>(done - 1, 0) / qMax<qint64>(pieceSize, 1) + 1;
    QStringList parts{QStringLiteral("%1 %2").arg(task).arg(current), bytesText(done)};
    if (elapsedMs > 0 && done > 0)
        parts << QStringLiteral("%1/s").arg(bytesText(qint64(double(done) * 1000 / double(elapsedMs))));
    return fitted(parts, columns);
}

QString Progress::line(qint64 done, int columns) const
{
    return m_pieceSize > 0 ? openEndedLineFor(m_task, m_pieceSize, done, activeMs(), columns)
                           : lineFor(m_task, m_fileSizes, done, activeMs(), columns);
}

int Progress::filesComplete(qint64 done) const
{
    if (m_pieceSize > 0)
        return int(done / m_pieceSize);
    int complete = 0;
    qint64 end = 0;
    while (complete < m_fileSizes.size() && end + m_fileSizes.at(complete) <= done)
        end += m_fileSizes.at(complete++);
    return complete;
}

void Progress::draw()
{
    const qint64 done = m_done.load(std::memory_order_relaxed);
    if (!m_terminal) {
        // One plain line whenever more files are complete than at the last line.
        const int complete = filesComplete(done);
        if (complete <= qMax(m_linesDone, 0))
            return;
        m_linesDone = complete;
        const QByteArray bytes = (line(done, 0) + QLatin1Char('\n')).toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
        return;
    }
    const int columns = platform::terminalColumns(platform::StandardStream::Error);
    const QByteArray bytes = (QStringLiteral("\r") + line(done, columns > 0 ? columns : 80) + QStringLiteral("\033[K")).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    m_shown = true;
}

} // namespace cli
