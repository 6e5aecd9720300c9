#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// Writes all size bytes to fd, going on after a short write or an interrupted call. A write that
// takes nothing counts as a full disk (ENOSPC). False with errno set on failure.
bool WriteAll(int fd, const char *data, qint64 size);

// The system's reason for errno, in the user's language where the system has it.
QString SystemErrorText(int errorNumber);

} // namespace platform
