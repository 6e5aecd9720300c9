#pragma once

#include "platform/Drives.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Test doubles for the platform seams. Each installs itself on construction and restores the
// default on destruction, so a test function just declares one on the stack.

// How a box looks: its buttons, its icon and the button Enter takes.
struct BoxStyle {
    platform::Buttons buttons = platform::Buttons::Ok;
    platform::Icon icon = platform::Icon::None;
    platform::DefaultButton defaultButton = platform::DefaultButton::First;

    bool operator==(const BoxStyle &other) const
    {
        return buttons == other.buttons && icon == other.icon && defaultButton == other.defaultButton;
    }
    bool operator!=(const BoxStyle &other) const { return !(*this == other); }
};

// Answers message boxes from a script. Every box must have been expected, in order, with its
// exact text, caption and style; anything else is recorded as a failure that verify() reports.
class ScriptedMessageBox : public platform::MessageBoxService {
public:
    ScriptedMessageBox();
    ~ScriptedMessageBox() override;

    // Expect one box; answer it with answer. onShow runs while the box is "up" (for example to
    // check that a progress dialog is hidden, or to change a fake disk).
    ScriptedMessageBox &expect(const QString &caption, const QString &text, BoxStyle style, platform::Answer answer,
                               std::function<void()> onShow = {});

    platform::Answer show(const QString &text, const QString &caption, platform::Buttons buttons, platform::Icon icon,
                          platform::DefaultButton defaultButton) override;

    // QVERIFY2-friendly: true when every expected box came and nothing else did.
    bool verify(QString *why = nullptr) const;
    int shown() const { return m_shown; }
    QStringList failures() const { return m_failures; }

private:
    struct Expected {
        QString caption, text;
        BoxStyle style;
        platform::Answer answer;
        std::function<void()> onShow;
    };
    QList<Expected> m_expected;
    QStringList m_failures;
    int m_shown = 0;
};

// Answers file dialogs from a queue of results; an unexpected dialog is a failure.
class ScriptedFileDialogs : public platform::FileDialogService {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;

    ScriptedFileDialogs &nextOpen(const QStringList &files); // empty list: cancel
    ScriptedFileDialogs &nextSave(const QString &file);      // empty: cancel

    QStringList getOpenFileNames(QWidget *parent, const platform::OpenDialogRequest &request) override;
    QString getSaveFileName(QWidget *parent, const platform::SaveDialogRequest &request) override;

    platform::OpenDialogRequest lastOpen;
    platform::SaveDialogRequest lastSave;
    bool verify(QString *why = nullptr) const;

private:
    QList<QStringList> m_open;
    QStringList m_save;
    QStringList m_failures;
};

// A drive whose free space and kind the test sets. "Putting in another disk" is a change of
// freeClusters (and of where files land, which the test arranges itself).
class FakeDrive : public platform::DriveService {
public:
    FakeDrive();
    ~FakeDrive() override;

    quint64 sectorsPerCluster = 1;
    quint64 bytesPerSector = 512;
    quint64 freeClusters = 0;
    quint64 totalClusters = 2880;
    platform::DriveKind kind = platform::DriveKind::Fixed;
    bool available = true;
    int queries = 0;

    void setFreeBytes(quint64 bytes) { freeClusters = bytes / (sectorsPerCluster * bytesPerSector); }

    QString driveRoot(const QString &folder) override { return folder; }
    bool diskFreeSpace(const QString &root, platform::DiskFreeSpace *out) override;
    platform::DriveKind driveKind(const QString &) override { return kind; }
};
