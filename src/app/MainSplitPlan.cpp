/*
 * Plans a split in the window: picks the source file, sets the piece size and lists the names the
 * pieces would get. FSourceFile and FSplitSize carry the state between the handlers; a handler
 * that changes either one refreshes the status bar and has MakeCutList() rebuild the list from
 * both. Nothing here writes a piece.
 */
#include "Main.h"
#include "ui_Main.h"

#include "PieceSizeDialog.h"

#include "common/FailureText.h"
#include "common/FileNames.h"
#include "common/FileQueries.h"
#include "common/SplitRequest.h"
#include "common/Texts.h"
#include "components/DragList.h"
#include "platform/MessageBox.h"
#include "platform/WinConsts.h"

#include <QMenu>

namespace {
// The presets in the menus' order: 2HD(1.44MB), 2HD(1.25MB), 2DD(720KB).
const qint32 Size144 = splitPresets().at(0).size;
const qint32 Size125 = splitPresets().at(1).size;
const qint32 Size720 = splitPresets().at(2).size;
} // namespace

void TfrmMain::btnCutOpenClick()
{
    const QStringList chosen = platform::getOpenFileNames(this, dlgCut);
    if (chosen.isEmpty())
        return;
    const QString file = chosen.first();
    // Set before the checks below, so the dialog keeps this choice even when the file is refused;
    // FSourceFile changes only once they pass.
    dlgCut.fileName = file;
    if (refuseLookAlike({file}))
        return;
    if (FileSizeOf(file) == 0) {
        platform::messageBox(texts::SourceEmpty, texts::CaptionWarning, platform::MB_ICONWARNING | platform::MB_OK);
        return;
    }
    FSourceFile = file;
    MakeCutList();
    UpdateStatusBar();
}

void TfrmMain::mnuCutSizeClick()
{
    // The custom-size item is the fallback for a size matching no preset. A custom size that
    // equals a preset checks that preset's item instead.
    QAction *item = ui->mnu000;
    QAction *popItem = ui->pop000;
    if (FSplitSize == Size720) {
        item = ui->mnu720;
        popItem = ui->pop720;
    } else if (FSplitSize == Size125) {
        item = ui->mnu125;
        popItem = ui->pop125;
    } else if (FSplitSize == Size144) {
        item = ui->mnu144;
        popItem = ui->pop144;
    }
    item->setChecked(true);
    popItem->setChecked(true);
}

void TfrmMain::mnu144Click()
{
    FSplitSize = Size144;
    UpdateStatusBar();
    MakeCutList();
}

void TfrmMain::mnu125Click()
{
    FSplitSize = Size125;
    UpdateStatusBar();
    MakeCutList();
}

void TfrmMain::mnu720Click()
{
    FSplitSize = Size720;
    UpdateStatusBar();
    MakeCutList();
}

void TfrmMain::mnu000Click()
{
    PieceSizeDialog dlgFileSize(this);

    // Shown in the smallest unit whose number fits the box; what is below that unit is dropped.
    qint64 number = FSplitSize;
    // rank counts the divisions by 1024: 0 is bytes, 1 KB, 2 MB.
    int rank = 0;
    while (number > PieceSizeDialog::MaxNumber && rank < 2) {
        number /= 1024;
        ++rank;
    }
    dlgFileSize.setSize(int(number), rank);

    if (dlgFileSize.exec() != QDialog::Accepted)
        return;

    // Each unit step shifts by ten bits, so 3 in unit 1 gives 3 << 10 = 3072 bytes. Widening to 64
    // bits first keeps the shift from overflowing an int.
    const qint64 size = qint64(dlgFileSize.number()) << (10 * dlgFileSize.unit());
    // The box already stops at the largest whole number of MB that fits; this only guards it.
    FSplitSize = qint32(qBound(qint64(1), size, qint64(2147483647)));
    UpdateStatusBar();
    MakeCutList();
}

void TfrmMain::btnCutSizeClick()
{
    const QPoint corner(ui->btnCutSize->x(), ui->btnCutSize->y() + ui->btnCutSize->height());
    popSize->popup(ui->pnlCut->mapToGlobal(corner));
}

void TfrmMain::MakeCutList()
{
    if (FSplitSize <= 0)
        return;
    const qint64 size = FileSizeOf(FSourceFile);
    const qint64 count = pieceCount(size, FSplitSize);
    // Cleared before the check, so a refused count leaves an empty list, not the names of an
    // earlier plan.
    ui->lstCut->clear();
    const platform::Failure refusal = checkPieceCount(size, FSplitSize);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::FixedText);
        return;
    }
    QStringList names;
    names.reserve(int(count));
    // Pieces are numbered from 0, and the int casts rely on the check above having refused counts
    // that are too large.
    for (int i = 0; i < int(count); ++i)
        names.append(pieceNameFor(FSourceFile, i));
    // One batch with drawing held back: 32767 names one by one would keep the window busy.
    ui->lstCut->setUpdatesEnabled(false);
    ui->lstCut->addItems(names);
    ui->lstCut->setUpdatesEnabled(true);
}
