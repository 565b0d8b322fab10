#include <new>
#include <string>
#include <utility>

#include "lists/DictionaryBuilder.h"
#include "lists/LineReader.h"
#include "search/Footer.h"
#include "search/frmMain.h"

// The Load Dictionary command and the load itself. Reading, splitting and
// indexing happen in LineReader and DictionaryBuilder; this is the window's
// side: the dialog, the live count, the pump, Stop, and the messages.

void frmMain::LoadDictionaryCommand() {
  const std::string fileName = host_.OpenDialog();
  if (fileName.empty()) return;
  LoadDictionary(fileName);
}

// The dictionary in use stays until the new one has been read: a file that
// cannot be opened or read leaves it loaded and usable.
void frmMain::LoadDictionary(const std::string& fileName) {
  blnRunning = true;
  host_.SetBusy(true);
  for (Control c : {Control::btnFind, Control::btnLoadDict, Control::btnSaveOutput}) {
    host_.SetEnabled(c, false);
  }

  LineReader file;
  DictionaryBuilder words;
  std::string error = file.Open(fileName);
  std::string note;   // what the footer adds about a spelling dictionary
  bool pair = false;  // read as a spelling dictionary's forms
  if (error.empty()) {
    try {
      pair = ReadSpellingDictionary(fileName, file, words, error, note);
      if (!pair) error = ReadPlainList(file, words);
    } catch (const std::bad_alloc&) {
      error = file.Describe("there is not enough memory for it");
    }
  }
  Dictionary loaded;
  if (error.empty()) {
    host_.SetText(Control::lblNumDictWords, std::to_string(words.Count()));
    file.Close();
    host_.DoEvents();
    try {
      loaded = words.Finish([this] { host_.DoEvents(); });
    } catch (const std::bad_alloc&) {
      error = file.Describe("there is not enough memory for it");
    }
  }
  if (!error.empty()) {
    host_.SetText(Control::lblNumDictWords, std::to_string(lngDictWords));
    EndLoad();
    host_.ShowError(error);
    return;
  }

  UseDictionary(loaded, fileName);
  EndLoad();
  std::string line = footer::Loaded(fileName, lngDictWords, !blnRunning);
  if (file.EightBit()) line += footer::ReadAs(file.CodePage());
  line += note;
  if (lngDictWords == 0 && loaded.notWords > 0) line += footer::NoneKept(pair);
  host_.SetText(Control::Label8, line);
}

std::string frmMain::ReadPlainList(LineReader& file, DictionaryBuilder& words) {
  words.Reserve(file.SizeHint());
  // The count is shown and events served every 100 words; Stop or Reset
  // among them ends the reading there.
  const DictionaryBuilder::Read read =
      !blnRunning ? DictionaryBuilder::Read::stopped : words.AddLines(file, [&] {
        host_.SetNumber(Control::lblNumDictWords, words.Count());
        host_.DoEvents();
        return blnRunning;
      });
  if (read == DictionaryBuilder::Read::full) {
    return file.Describe("it holds more words than the program can hold");
  }
  return file.Error();
}

void frmMain::UseDictionary(Dictionary& loaded, const std::string& fileName) {
  strDict = std::move(loaded.words);
  dictKeys = std::move(loaded.keys);
  lngIndex = loaded.index;
  wideIndex = std::move(loaded.wide);
  lngDictWords = strDict.Count();
  listPath_ = fileName;
}

void frmMain::EndLoad() {
  for (Control c : {Control::btnFind, Control::btnLoadDict, Control::btnSaveOutput}) {
    host_.SetEnabled(c, true);
  }
  host_.SetBusy(false);
}
