#include "NowWorking.h"

#include "components/ProgramLook.h"
#include "platform/Thread.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TdlgNowWorking::TdlgNowWorking(platform::TThread *thread, QWidget *parent) : QDialog(parent), FThread(thread) {}

void TdlgNowWorking::attach(QLabel *message, QPushButton *abort, const QString &abortText)
{
    lblMessage = message;
    btnAbort = abort;
    m_abortText = abortText;
    setFont(programFont());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(313, 74);
    // The label grows with its text from its top-left corner; the abort text is the longer one.
    lblMessage->adjustSize();
    connect(btnAbort, &QPushButton::clicked, this, &TdlgNowWorking::btnAbortClick);
    btnAbort->setFocus();
}

void TdlgNowWorking::Hide() { hide(); }

void TdlgNowWorking::Show() { show(); }

void TdlgNowWorking::stopWorker()
{
    if (FThread)
        FThread->Terminate();
}

void TdlgNowWorking::btnAbortClick()
{
    lblMessage->setText(m_abortText);
    lblMessage->adjustSize();
    stopWorker();
}

void TdlgNowWorking::FormClose(QCloseEvent *event)
{
    // The close box and Alt+F4 neither close the dialog nor stop the worker; only the button does.
    event->ignore();
}

void TdlgNowWorking::closeEvent(QCloseEvent *event) { FormClose(event); }

void TdlgNowWorking::reject() { btnAbort->click(); }

void TdlgNowWorking::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen once; after a worker's message box it comes back where it was.
    if (m_placed)
        return;
    m_placed = true;
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QRect frame = frameGeometry();
        move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
    }
}
