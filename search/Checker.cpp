#include "search/frmMain.h"

void frmMain::Checker(std::string_view Word) {
  (void)Word;
}
