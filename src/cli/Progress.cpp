#include "Progress.h"

#include "Cli.h"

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
    m_clock.start();
    m_timer.start();
    setBeforeMessage([this] { clearLine(); });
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
    m_timer.stop();
    setBeforeMessage({});
    clearLine();
}

QString Progress::lineFor(const QString &task, const QList<qint64> &fileSizes, qint64 done, qint64 elapsedMs)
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
    QString line = QStringLiteral("%1 %2/%3  %4 / %5")
                       .arg(task)
                       .arg(current + 1)
                       .arg(fileSizes.size())
                       .arg(bytesText(done), bytesText(total));
    if (elapsedMs > 0 && done > 0) {
        const double rate = double(done) * 1000 / double(elapsedMs);
        line += QStringLiteral("  %1/s  残り %2")
                    .arg(bytesText(qint64(rate)), durationText(qint64((total - done) / rate + 0.5)));
    }
    return line;
}

void Progress::draw()
{
    const QString line = lineFor(m_task, m_fileSizes, m_done.load(std::memory_order_relaxed), m_clock.elapsed());
    const QByteArray bytes = (QStringLiteral("\r") + line + QStringLiteral("\033[K")).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    m_shown = true;
}

} // namespace cli
