#include "files/OutputFile.h"
#include "search/frmMain.h"

void frmMain::SaveOutputCommand() {
  const std::string fileName = host_.SaveDialog();
  if (fileName.empty()) return;
  // The list was sized for every possible word; only the found ones are kept.
  strParts.ShrinkToFit();
  const std::string error = WriteWordFile(fileName, strParts, lngFound);
  // The found list stays as it is either way, so the user can try elsewhere.
  if (!error.empty()) host_.ShowError(error);
}
