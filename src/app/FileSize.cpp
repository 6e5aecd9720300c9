#include "FileSize.h"
#include "ui_FileSize.h"

#include "common/Texts.h"
#include "components/ProgramLook.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

TdlgFileSize::TdlgFileSize(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TdlgFileSize>())
{
    ui->setupUi(this);
    setFont(programFont());
    // Lone CRs break the lines; the leading spaces indent the reference lines.
    ui->Label1->setText(texts::SizeDialogPrompt);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The spin box is both the edit and its arrows; its edit keeps the edit's name.
    if (QLineEdit *edit = ui->upCutSize->findChild<QLineEdit *>())
        edit->setObjectName(QStringLiteral("edtCutSize"));
    ui->upCutSize->setRange(1, MaxNumber);
    ui->upCutSize->setValue(1);
    connect(ui->cmbRank, &QComboBox::currentIndexChanged, this, &TdlgFileSize::cmbRankChange);
    setFixedSize(280, 197);
    // The dialog opens on the first control of its tab order, the OK button, so Enter right away
    // keeps the size shown. Qt would otherwise start in the number box.
    ui->OKBtn->setFocus();
}

TdlgFileSize::~TdlgFileSize() = default;

void TdlgFileSize::setSize(int number, int unit)
{
    // The unit first: it sets how far the number may go.
    ui->cmbRank->setCurrentIndex(unit);
    ui->upCutSize->setValue(number);
}

int TdlgFileSize::number() const
{
    return ui->upCutSize->value();
}

int TdlgFileSize::unit() const
{
    return ui->cmbRank->currentIndex();
}

void TdlgFileSize::cmbRankChange(int rank)
{
    ui->upCutSize->setMaximum(rank == 2 ? MaxMegabytes : MaxNumber);
}

void TdlgFileSize::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - frameGeometry().width()) / 2,
             area.y() + (area.height() - frameGeometry().height()) / 2);
    }
}
