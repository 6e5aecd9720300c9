#include "FailureText.h"

#include "Texts.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

#include <QStringList>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

QString joinGiven(QStringList parts, const QString &separator)
{
    parts.removeAll(QString());
    return parts.join(separator);
}

} // namespace

QString boxText(const platform::Failure &failure, BoxLayout layout)
{
    const QString path = platform::shownName(failure.path);
    switch (layout) {
    case BoxLayout::FixedText:
        return joinGiven({failure.what, failure.detail}, LineEnd);
    case BoxLayout::FileBesideWhat:
        // A colon after a full stop reads as a slip ("一致しません。 : x.001"): after a whole
        // sentence the file goes on the next line, as in the split's boxes.
        if (!failure.what.endsWith(QChar(0x3002)))
            return joinGiven({joinGiven({failure.what, path}, QStringLiteral(" : ")), failure.reasons(LineEnd)},
                             LineEnd);
        break;
    case BoxLayout::OwnLines:
        break;
    }
    return joinGiven({failure.what, path, failure.reasons(LineEnd)}, LineEnd);
}

platform::Answer showFailureBox(const platform::Failure &failure, BoxLayout layout)
{
    if (failure.warning)
        return platform::failureBox(failure, boxText(failure, layout), texts::CaptionWarning, platform::Buttons::Ok,
                                    platform::Icon::Warning);
    return platform::failureBox(failure, boxText(failure, layout), texts::CaptionError, platform::Buttons::Ok,
                                platform::Icon::Error);
}

QString lineText(const platform::Failure &failure)
{
    // A fixed text of two lines (what failed, then what to check) is one line here too.
    const QString separator = QStringLiteral(": ");
    return joinGiven({QString(failure.what).replace(LineEnd, separator), platform::shownName(failure.path),
                      failure.reasons(separator)},
                     separator);
}
