#include "lists/WordFileWriter.h"
#include "search/Footer.h"
#include "search/frmMain.h"

// The Save Output command: the dialog, the busy pointer and the message. The
// file itself is written by WriteWordFile (lists/WordFileWriter.h).

void frmMain::SaveOutputCommand() {
  const std::string fileName = host_.SaveDialog();
  if (fileName.empty()) return;
  // A large list takes a while to write and serves no events meanwhile: first
  // the window shows itself without the dialog, with the busy pointer.
  host_.SetBusy(true);
  host_.Redraw();
  const std::string error = WriteWordFile(fileName, [this](WordLines& lines) {
    strParts.ForEach(lngFound, [&](std::string_view word) { lines.Add(word); });
  });
  host_.SetBusy(false);
  // The found list stays as it is either way, so the user can try elsewhere.
  if (!error.empty()) {
    host_.ShowError(error);
    return;
  }
  host_.SetText(Control::Label8, footer::Saved(fileName, lngFound));
}
