#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the About window tells about the machine it runs on. Each query answers from the running
// system; the parsers behind them take text, so their formats can be checked without one.
namespace platform {

// The kernel's name and release as uname reports them ("Linux", "6.1.0-18-amd64").
struct KernelVersion {
    QString name;
    QString release;
};
bool kernelVersion(KernelVersion *out);

// "Linux 6.1": the kernel name, then its major and minor version. A release that does not start
// with two numbers gives the name alone.
QString platformText(const KernelVersion &kernel);

// The distribution's names for itself, fullest first: PRETTY_NAME ("Debian GNU/Linux 12
// (bookworm)"), then NAME with VERSION_ID ("Debian GNU/Linux 12"), then NAME; duplicates and
// empty ones left out. Empty when the system has no os-release.
QStringList osNames();
QStringList osNamesFrom(const QByteArray &osRelease);

// The name of the user the program runs as; empty when the system does not know it.
QString userName();

// Physical memory in bytes: what programs can still have without swapping, and all of it.
struct MemoryStatus {
    quint64 availableBytes = 0;
    quint64 totalBytes = 0;
};
// False (and zeros) when the figures cannot be read.
bool memoryStatus(MemoryStatus *out);
bool memoryStatusFrom(const QByteArray &meminfo, MemoryStatus *out);

// Where memoryStatus reads; a test points it at a file of its own. Empty: /proc/meminfo.
void setMemInfoFile(const QString &path);

} // namespace platform
