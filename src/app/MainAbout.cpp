#include "Main.h"

#include "About.h"

void TfrmMain::AboutClick()
{
    // A new dialog each time, so the system, user and memory figures are read afresh.
    TfrmAbout frmAbout(this);
    frmAbout.exec();
}
