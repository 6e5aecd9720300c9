#pragma once

// The main window's tests drive it as its user does: through its buttons, menus and dialogs,
// and read what it shows. These helpers are the steps they share.

#include "app/MainWindow.h"
#include "app/PieceSizeDialog.h"
#include "components/FolderChooser.h"
#include "Scripted.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTest>

#include <functional>

// A control of a window by its name. A missing one ends the run at once: every later step
// would only fail in a less telling way.
template <class T>
T *child(const QObject &parent, const QString &name)
{
    T *found = parent.findChild<T *>(name);
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}

template <class T>
T *child(const QObject &parent, const char *name)
{
    return child<T>(parent, QLatin1String(name));
}

// Status bar panels: 0 shows the page glyph, 1 the size or count, 2 the source or total.
inline QLabel *statusPanel(const MainWindow &frm, int index)
{
    return child<QLabel>(frm, QStringLiteral("StatusPanel%1").arg(index));
}

// The split source as the status bar names it while the split page is shown.
inline QString shownSource(const MainWindow &frm)
{
    const QString prefix = QStringLiteral("元ファイル : ");
    const QString text = statusPanel(frm, 2)->text();
    return text.startsWith(prefix) ? text.mid(prefix.size()) : QStringLiteral("<not the split page: %1>").arg(text);
}

inline void showPage(MainWindow &frm, const char *page)
{
    child<QTabWidget>(frm, "PageControl")->setCurrentWidget(child<QWidget>(frm, page));
}

// The join list's total as the user sees it after switching to the other page and back: the
// switch draws the status bar afresh from what the window holds.
inline QString redrawnJoinTotal(MainWindow &frm)
{
    showPage(frm, "tabCut");
    showPage(frm, "tabPast");
    return statusPanel(frm, 2)->text();
}

// Chooses the split source through the open command. The file dialog answers only while this
// runs: a test scripts its own dialogs after calling it.
inline void openSource(MainWindow &frm, const QString &file)
{
    ScriptedFileDialogs dialogs;
    dialogs.nextOpen({file});
    child<QPushButton>(frm, "btnCutOpen")->click();
}

// Lists files on the join page through its add command. The file dialog answers only while
// this runs: a test scripts its own dialogs after calling it.
inline void addToJoinList(MainWindow &frm, const QStringList &files)
{
    ScriptedFileDialogs dialogs;
    dialogs.nextOpen(files);
    child<QPushButton>(frm, "btnAdd")->click();
}

// What the size dialog showed when it opened, and what the test then does with it.
struct SizeDialogAnswer {
    int shownNumber = -1;
    int shownRank = -1;
    int rankFirst = -1; // the unit chosen before typing; -1: leave it
    QString typed;      // typed next; empty: leave the number
    int rank = -1;      // then the unit; -1: leave it
    int upPresses = 0;
    bool ok = true;
    QObject guard; // the answer is not given after the test that planned it has ended
};

// Answers the size dialog as soon as it is up.
inline void answerSizeDialog(SizeDialogAnswer *answer)
{
    QTimer::singleShot(0, &answer->guard, [answer] {
        auto *dialog = qobject_cast<PieceSizeDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *units = child<QComboBox>(*dialog, "cmbRank");
        answer->shownNumber = child<QSpinBox>(*dialog, "upCutSize")->value();
        answer->shownRank = units->currentIndex();
        if (answer->rankFirst >= 0)
            units->setCurrentIndex(answer->rankFirst);
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edtCutSize"));
        if (!answer->typed.isEmpty() && edit) {
            edit->selectAll();
            QTest::keyClicks(edit, answer->typed);
        }
        if (answer->rank >= 0)
            units->setCurrentIndex(answer->rank);
        for (int i = 0; i < answer->upPresses && edit; ++i)
            QTest::keyClick(edit, Qt::Key_Up);
        QTest::mouseClick(child<QPushButton>(*dialog, answer->ok ? "OKBtn" : "CancelBtn"), Qt::LeftButton);
    });
}

// Sets the split size as a user does: a preset from the menu, any other size through the size
// dialog, in the unit that holds it exactly.
inline void chooseSplitSize(MainWindow &frm, qint64 size)
{
    const struct {
        qint64 size;
        const char *item;
    } presets[] = {{1457664, "mnu144"}, {1250304, "mnu125"}, {730112, "mnu720"}};
    for (const auto &preset : presets) {
        if (preset.size == size) {
            child<QAction>(frm, preset.item)->trigger();
            return;
        }
    }
    const int largest[] = {PieceSizeDialog::MaxNumber, PieceSizeDialog::MaxNumber, PieceSizeDialog::MaxMegabytes};
    int rank = 0;
    while (rank < 3 && (size % (qint64(1) << (10 * rank)) != 0 || (size >> (10 * rank)) > largest[rank]))
        ++rank;
    if (rank == 3)
        qFatal("the size dialog cannot give %lld bytes", size);
    SizeDialogAnswer answer;
    answer.rankFirst = rank;
    answer.typed = QString::number(size >> (10 * rank));
    answerSizeDialog(&answer);
    child<QAction>(frm, "mnu000")->trigger();
}

// Has the split command's folder chooser start on folder, so that its OK takes it.
inline void presetSplitFolder(MainWindow &frm, const QString &folder)
{
    auto *chooser = child<FolderChooser>(frm, "dlgFolder");
    chooser->setInitialFolder(FolderChooser::SpecialFolder::Manual);
    chooser->setInitialFolderPath(folder);
}

// Answers the folder chooser through its own window when it comes up: OK on what it selected,
// or Cancel. Before the answer, beforeAnswer may change the world (remove the folder, ...).
class FolderAnswer : public QObject {
public:
    explicit FolderAnswer(bool ok, std::function<void()> beforeAnswer = {})
        : m_ok(ok), m_before(std::move(beforeAnswer))
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start();
    }

    bool shown = false;
    QString caption;

private:
    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("dlgBrowseForFolder"))
            return;
        m_poll.stop();
        shown = true;
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("lblCaption")))
            caption = label->text();
        if (m_before)
            m_before();
        dialog->findChild<QPushButton *>(m_ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
    }

    bool m_ok;
    std::function<void()> m_before;
    QTimer m_poll;
};
