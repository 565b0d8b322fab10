#include "search/frmMain.h"

#include <charconv>
#include <cmath>

#include "search/Blank.h"
#include "search/Footer.h"
#include "text/Unicode.h"

namespace {

// Decimal text of a number, without allocating.
struct Decimal {
  explicit Decimal(std::int64_t v) {
    size = static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
  }
  std::string_view view() const { return {buf, size}; }
  char buf[24];
  std::size_t size;
};

// While a search runs, the file commands are disabled, and so are the boxes
// whose settings it read when it started.
void EnableOutsideSearch(Host& host, bool enabled) {
  for (Control c :
       {Control::btnLoadDict, Control::btnSaveOutput, Control::chkSpell, Control::chkShort}) {
    host.SetEnabled(c, enabled);
  }
}

// Drops the last two characters of the view: the last line break, whatever
// the view holds.
void DropLastLineBreak(Host& host) {
  const std::size_t chars = host.State(Control::txtOutput).chars;
  if (chars > 2) {
    const std::string& view = host.Text(Control::txtOutput);
    host.SetText(Control::txtOutput, std::string(view, 0, text::PrefixBytes(view, chars - 2)));
  }
}

}  // namespace

frmMain::frmMain(Host& host, std::int32_t mostSpellingForms)
    : host_(host), mostSpellingForms_(mostSpellingForms) {
  host_.Bind(this);
  ShowIdleFooter();
}

void frmMain::ShowIdleFooter() {
  const bool spellCheck = host_.Value(Control::chkSpell) != 0;
  if (spellCheck && blank::In(host_.Text(Control::txtInput))) {
    host_.SetText(Control::Label8, footer::IdleWithBlank(listPath_, lngDictWords));
  } else {
    host_.SetText(Control::Label8, footer::Idle(spellCheck, listPath_, lngDictWords));
  }
}

// --- event bindings ------------------------------------------------------

void frmMain::Click(Control c) {
  switch (c) {
    case Control::btnFind:
      Start();
      break;
    case Control::btnStop:
      blnRunning = false;
      break;
    case Control::btnReset:
      LightReset();
      blnRunning = false;
      ShowIdleFooter();
      break;
    case Control::chkText:
      varText = host_.Value(Control::chkText);
      break;
    case Control::chkShort:
      // The box is disabled during a search; should it change all the same,
      // the words from here on differ from the ones strParts describes.
      if (arranging_) {
        strParts.Materialise();
        arranging_ = false;
      }
      blnShort = host_.Value(Control::chkShort) != 0;
      CalculatelngPoss();
      break;
    case Control::btnLoadDict:
      LoadDictionaryCommand();
      break;
    case Control::btnSaveOutput:
      SaveOutputCommand();
      break;
    case Control::chkSpell:
      // Read only when a search starts; the footer says what Find will do.
      ShowIdleFooter();
      break;
    default:
      break;
  }
}

void frmMain::Change(Control c) {
  if (c != Control::txtInput) return;
  CalculatelngPoss();
  // With Spell Check, the footer says what a blank does when one is typed,
  // and takes that back when the last one goes, if it still says it.
  const bool blank = blank::In(host_.Text(Control::txtInput));
  if (blank == inputBlank_) return;
  inputBlank_ = blank;
  if (searching_ || host_.Value(Control::chkSpell) == 0) return;
  if (blank || host_.Text(Control::Label8) == footer::IdleWithBlank(listPath_, lngDictWords)) {
    ShowIdleFooter();
  }
}

void frmMain::Timer() {
  StatsTick();
}

void frmMain::Refused(Control c) {
  // The box keeps the word it has; the footer says why the letter went.
  if (c == Control::txtInput) host_.SetText(Control::Label8, footer::TooLong(kInputLimit));
}

void frmMain::Unload() {
  lngIndex.fill(0);
  wideIndex.clear();
  strDict.Release();
  dictKeys.Release();
  strParts.Release();
  host_.End();
}

// --- search driver -------------------------------------------------------

void frmMain::Start() {
  // A Find served by the pump of a running search would start a second search
  // on the same state; the running one goes on instead.
  if (searching_) return;

  blnRunning = true;
  LightReset();
  CalculatelngPoss();
  if (lngPoss == 0) {
    host_.SetText(Control::Label8, footer::NoWord());
    return;
  }
  host_.SetBusy(true);

  blnSpell = host_.Value(Control::chkSpell) != 0;
  blnShort = host_.Value(Control::chkShort) != 0;
  std::string strInput = host_.Text(Control::txtInput);
  // An arrangement search's words follow from its letters, so the list only
  // counts them and makes them again when they are read: ten letters would
  // otherwise write 100 MB, which a new process must first get from the
  // system. A dictionary search reports far fewer words, and its list grows
  // as they come.
  if (!blnSpell) arranging_ = strParts.Arrange(strInput, blnShort);

  EnableOutsideSearch(host_, false);
  varText = host_.Value(Control::chkText);
  startedAt_ = host_.Clock();
  lngStart = static_cast<std::int32_t>(std::lround(startedAt_));
  host_.SetEnabled(Control::tmrStats, true);

  lngTotal = blnSpell ? lngDictWords : lngPoss;
  searching_ = true;
  partsReleased_ = false;
  if (blnSpell) {
    Checker(strInput);
  } else {
    Shuffle(strInput, "");
  }
  const bool wasReset = partsReleased_;
  searching_ = false;
  partsReleased_ = false;
  arranging_ = false;

  host_.SetEnabled(Control::tmrStats, false);
  if (blnRunning) ShowCompleted();
  DropLastLineBreak(host_);
  EnableOutsideSearch(host_, true);
  host_.SetBusy(false);
  ShowEndFooter(strInput, wasReset);
}

void frmMain::ShowCompleted() {
  host_.SetText(Control::lblComplete, "100%");
  host_.SetText(Control::lblRemaining, "0:00:00");
  host_.SetText(Control::lblFound, Decimal(lngFound).view());
  shownFound_ = lngFound;
  shownPercent_ = 100;
  percentTo_ = percentFrom_;
}

void frmMain::ShowEndFooter(const std::string& input, bool wasReset) {
  // A search of millions of words can end before the first statistics tick:
  // the footer says how long it took.
  const double took = host_.Clock() - startedAt_;
  if (wasReset) {
    ShowIdleFooter();
  } else if (!blnRunning) {
    host_.SetText(Control::Label8, footer::Stopped(lngFound, took));
  } else if (blnSpell && lngDictWords == 0) {
    host_.SetText(Control::Label8, footer::Idle(true, listPath_, lngDictWords));
  } else if (blnSpell && lngFound == 0 && text::HasCapital(input)) {
    // Tiles are capitals, and a list's words begin in lower case.
    host_.SetText(Control::Label8, footer::CaseCounts());
  } else {
    host_.SetText(Control::Label8, footer::Found(lngFound, took));
  }
}

void frmMain::StatsUpdate() {
  if (lngFound != shownFound_) {
    host_.SetNumber(Control::lblFound, lngFound);
    shownFound_ = lngFound;
  }
  if (lngTotal == 0) return;
  // Most calls fall among the positions that show the percent already shown,
  // kept so that they skip the division this is called too often to afford.
  if (lngAttempts >= percentFrom_ && lngAttempts < percentTo_ && lngTotal == percentTotal_) return;
  // Widened: a dictionary of more than 21 million words would overflow × 100.
  const std::int64_t value = static_cast<std::int64_t>(lngAttempts) * 100 / lngTotal;
  if (value >= 0 && lngTotal > 0) {
    // The positions a with a × 100 / total == value.
    percentFrom_ = (value * lngTotal + 99) / 100;
    percentTo_ = ((value + 1) * lngTotal + 99) / 100;
    percentTotal_ = lngTotal;
  } else {
    percentTo_ = percentFrom_;
  }
  if (value == shownPercent_) return;
  shownPercent_ = value;
  Decimal percent(value);
  char text[sizeof percent.buf + 1];
  std::string_view digits = percent.view();
  digits.copy(text, digits.size());
  text[digits.size()] = '%';
  host_.SetText(Control::lblComplete, {text, digits.size() + 1});
}

void frmMain::LightReset() {
  host_.SetText(Control::txtOutput, "");
  lngAttempts = 0;
  lngFound = 0;
  host_.SetText(Control::lblFound, "0");
  host_.SetText(Control::lblComplete, "0%");
  host_.SetText(Control::lblWPS, "0");
  host_.SetText(Control::lblRemaining, "0:00:00");
  host_.SetText(Control::lblElapsed, "0:00:00");
  shownFound_ = 0;
  shownPercent_ = 0;
  percentTo_ = percentFrom_;
  strParts.Release();
  arranging_ = false;
  if (searching_) partsReleased_ = true;
}

// --- potential count -----------------------------------------------------

std::int32_t frmMain::Factorial(std::int32_t n) {
  return n <= 1 ? 1 : Factorial(n - 1) * n;
}

void frmMain::CalculatelngPoss() {
  const auto n = static_cast<std::int32_t>(text::CountChars(host_.Text(Control::txtInput)));
  if (!blnShort) {
    lngPoss = 1;
    for (std::int32_t i = 2; i <= n; ++i) lngPoss *= i;
  } else {
    lngPoss = 0;
    for (std::int32_t i = 1; i <= n; ++i) lngPoss += Factorial(n) / Factorial(n - i);
  }
  if (n == 0) lngPoss = 0;
  host_.SetText(Control::lblPotential, Decimal(lngPoss).view());
}
