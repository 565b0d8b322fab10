#include "search/frmMain.h"

void frmMain::SaveOutputCommand() {}
