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

// Answers message boxes from a script. Every box must have been expected, in order, with its
// exact text, caption and flags; anything else is recorded as a failure that verify() reports.
class ScriptedMessageBox : public platform::MessageBoxService {
public:
    ScriptedMessageBox();
    ~ScriptedMessageBox() override;

    // Expect one box; answer it with answer. onShow runs while the box is "up" (for example to
    // check that a progress dialog is hidden, or to change a fake disk).
    ScriptedMessageBox &expect(const QString &caption, const QString &text, unsigned flags, int answer,
                               std::function<void()> onShow = {});

    int show(const QString &text, const QString &caption, unsigned flags) override;

    // QVERIFY2-friendly: true when every expected box came and nothing else did.
    bool verify(QString *why = nullptr) const;
    int shown() const { return m_shown; }
    QStringList failures() const { return m_failures; }

private:
    struct Expected {
        QString caption, text;
        unsigned flags;
        int answer;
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

// A drive whose free space and type the test sets. "Putting in another disk" is a change of
// freeClusters (and of where files land, which the test arranges itself).
class FakeDrive : public platform::DriveService {
public:
    FakeDrive();
    ~FakeDrive() override;

    quint64 sectorsPerCluster = 1;
    quint64 bytesPerSector = 512;
    quint64 freeClusters = 0;
    quint64 totalClusters = 2880;
    unsigned type = 3; // DRIVE_FIXED
    bool available = true;
    int queries = 0;

    void setFreeBytes(quint64 bytes) { freeClusters = bytes / (sectorsPerCluster * bytesPerSector); }

    QString driveRoot(const QString &folder) override { return folder; }
    bool diskFreeSpace(const QString &root, platform::DiskFreeSpace *out) override;
    unsigned driveType(const QString &) override { return type; }
};
