#include "NowPaste.h"
#include "ui_NowPaste.h"

#include "Main.h"
#include "platform/Thread.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

TdlgNowPaste::TdlgNowPaste(QWidget *parent) : QDialog(parent), ui(new Ui::TdlgNowPaste)
{
    ui->setupUi(this);
    lblMessage = ui->lblMessage;
    btnAbort = ui->btnAbort;
    setFont(TfrmMain::ProgramFont());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(313, 74);
    // The label grows with its text from its top-left corner; the abort text is the longer one.
    lblMessage->adjustSize();
    connect(btnAbort, &QPushButton::clicked, this, &TdlgNowPaste::btnAbortClick);
    btnAbort->setFocus();
}

TdlgNowPaste::~TdlgNowPaste()
{
    delete ui;
}

void TdlgNowPaste::Hide() { hide(); }

void TdlgNowPaste::Show() { show(); }

void TdlgNowPaste::btnAbortClick()
{
    lblMessage->setText(QStringLiteral("ファイルの結合を中断しています..."));
    lblMessage->adjustSize();
    if (FThread)
        FThread->Terminate();
}

void TdlgNowPaste::FormClose(QCloseEvent *event)
{
    // The close box and Alt+F4 neither close the dialog nor stop the worker; only the button does.
    event->ignore();
}

void TdlgNowPaste::closeEvent(QCloseEvent *event) { FormClose(event); }

void TdlgNowPaste::reject() { btnAbort->click(); }

void TdlgNowPaste::showEvent(QShowEvent *event)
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
