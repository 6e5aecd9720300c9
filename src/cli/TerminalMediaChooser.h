#pragma once

#include "platform/MediaChooser.h"

namespace cli {

// The terminal's answer to "where do the pieces go now": the candidate disks, numbered, each with
// the split's folder on it, and a number typed on stdin. Without a terminal nobody can choose,
// and nothing is chosen. Installs itself as the chooser while it lives.
class TerminalMediaChooser : public platform::MediaChooserService {
public:
    TerminalMediaChooser();
    ~TerminalMediaChooser() override;

    TerminalMediaChooser(const TerminalMediaChooser &) = delete;
    TerminalMediaChooser &operator=(const TerminalMediaChooser &) = delete;

    QString chooseFolder(const QStringList &media, const QString &place) override;

private:
    platform::MediaChooserService *m_previous;
};

} // namespace cli
