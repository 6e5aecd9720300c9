#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

// zorvik-cli with a pseudo-terminal on stdin, as a person at a terminal runs it, and its
// messages read from a pipe. For the tests of the terminal's questions; needs ZORVIK_CLI_PATH.
class TerminalRun {
public:
    ~TerminalRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
        if (m_master >= 0)
            ::close(m_master);
    }

    // The data on stdin comes from the test through feed and endInput, while the pseudo-terminal
    // is only the controlling terminal, where the questions are answered.
    bool startFed(const QStringList &args) { return start(args, QString(), true); }
    void feed(const QByteArray &bytes)
    {
        m_process.write(bytes);
        m_process.waitForBytesWritten(60000);
    }
    void endInput() { m_process.closeWriteChannel(); }

    // input, when given: the file on stdin, which then carries a split's data while the
    // pseudo-terminal is only the controlling terminal.
    bool start(const QStringList &args, const QString &input = QString(), bool fed = false)
    {
        int slave = -1;
        if (::openpty(&m_master, &slave, nullptr, nullptr, nullptr) != 0)
            return false;
        ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
        m_process.setProgram(QStringLiteral(ZORVIK_CLI_PATH));
        m_process.setArguments(args);
        if (!input.isEmpty())
            m_process.setStandardInputFile(input);
        const bool onStdin = input.isEmpty() && !fed;
        m_process.setChildProcessModifier([slave, onStdin] {
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
            if (onStdin)
                ::dup2(slave, STDIN_FILENO);
            ::close(slave);
        });
        m_process.start();
        ::close(slave);
        return m_process.waitForStarted();
    }

    // Waits until the messages so far hold text count times.
    bool waitFor(const QString &text, int count = 1)
    {
        QDeadlineTimer deadline(60000);
        while (m_err.count(text) < count) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(100);
            m_err += QString::fromUtf8(m_process.readAllStandardError());
        }
        return true;
    }

    void type(const QByteArray &line) { (void)!::write(m_master, line.constData(), size_t(line.size())); }

    qint64 pid() const { return m_process.processId(); }

    // The exit status; -1 when the run did not end, or ended by a signal.
    int finish()
    {
        // A run that ended while its messages were awaited is finished already.
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(60000))
            return -1;
        m_err += QString::fromUtf8(m_process.readAllStandardError());
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    const QString &messages() const { return m_err; }

private:
    QProcess m_process;
    int m_master = -1;
    QString m_err;
};
