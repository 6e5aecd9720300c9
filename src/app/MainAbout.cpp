#include "Main.h"

#include "AboutDialog.h"

void TfrmMain::AboutClick()
{
    // A new dialog each time, so the system, user and memory figures are read afresh.
    AboutDialog about(this);
    about.exec();
}
