/*
 * Puts the descriptor into blocking mode, then opens a QFile on it that leaves the handle open.
 */
#include "LineReader.h"

namespace platform {

LineReader::LineReader(const FileDescriptor &file)
{
    m_open = makeBlocking(file) && m_file.open(file.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
}

} // namespace platform
