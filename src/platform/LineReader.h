#pragma once

#include "Files.h"

#include <QByteArray>
#include <QFile>

namespace platform {

// Reads an open file line by line, as a text list is read; the descriptor stays its owner's.
class LineReader {
public:
    // False from isOpen() when the file cannot be read this way (errno set).
    explicit LineReader(const FileDescriptor &file);
    bool isOpen() const { return m_open; }
    bool atEnd() const { return m_file.atEnd(); }
    // The next line with its '\n', at most maxBytes - 1 bytes of it.
    QByteArray readLine(qint64 maxBytes) { return m_file.readLine(maxBytes); }
    // Whether a read failed on the way.
    bool failed() const { return m_file.error() != QFileDevice::NoError; }

private:
    QFile m_file;
    bool m_open = false;
};

} // namespace platform
