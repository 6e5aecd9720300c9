#pragma once

#include <QString>

namespace platform {

// Something that failed, or that a check refused, as it is known where it happened: what failed
// (one of the program's fixed texts), on which file, the system's reason and the program's own.
// Nothing here is worded for a reader: each front end words it its own way (the windows' boxes,
// the terminal's lines: common/FailureText.h), so one failure reads alike wherever it is told.
struct Failure {
    Failure() = default;
    Failure(const QString &what, const QString &path = QString(), int errorNumber = 0,
            const QString &detail = QString(), bool warning = false)
        : what(what), path(path), errorNumber(errorNumber), detail(detail), warning(warning)
    {}

    QString what;         // the fixed text; empty when nothing failed
    QString path;         // the file or folder concerned; null when none is worth naming
    int errorNumber = 0;  // the system's reason (errno); 0 when there is none
    QString detail;       // the program's own reason, told after the system's; lines end in CR LF
    bool warning = false; // a request that cannot be done as asked, rather than a failure

    bool failed() const { return !what.isEmpty(); }
    // The system's reason, then the program's, each line joined to the next by separator; empty
    // when there are none.
    QString reasons(const QString &separator) const;
};

} // namespace platform
