/*
 * Builds the footer's sentences as strings from counts, seconds and file names. Each function
 * returns either a finished line or, for ReadAs, NoneKept, WithAffixFile and WithoutAffixFile, a
 * tail that the caller appends. Counts go through Words for singular or plural, times go through
 * Seconds, and paths are cut to their last part by FileName.
 */
#include "search/Footer.h"

#include <charconv>

#include "host/Clock.h"

namespace footer {
namespace {

// "1 word", "6 words".
std::string Words(std::int32_t n) {
  // Only exactly one is singular, so 0 gives "0 words".
  return std::to_string(n) + (n == 1 ? " word" : " words");
}

// "0.12 s", of a span between two readings of the clock.
std::string Seconds(double seconds) {
  // The span is passed through AcrossMidnight before it is printed.
  seconds = AcrossMidnight(seconds);
  char digits[32];
  // to_chars ignores the locale, so the decimal mark is always a point; fixed with precision 2
  // turns 1.5 into "1.50".
  const auto end =
      std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::fixed, 2).ptr;
  return std::string(digits, end) + " s";
}

}  // namespace

std::string Idle(bool spellCheck, std::string_view listPath, std::int32_t listWords) {
  if (!spellCheck) return "Every arrangement of a word";
  if (listWords == 0) return "Spell Check needs a word list: Alt+L";
  return "Only words in " + std::string(FileName(listPath));
}

std::string IdleWithBlank(std::string_view listPath, std::int32_t listWords) {
  std::string line = Idle(true, listPath, listWords);
  // With no list, Idle has already said that one is needed, so the blank hint is left off.
  if (listWords == 0) return line;
  return line + "; ? stands for any letter";
}

std::string NoWord() {
  return "Type a word first";
}

std::string Found(std::int32_t words, double seconds) {
  return Words(words) + " found in " + Seconds(seconds);
}

std::string Stopped(std::int32_t words, double seconds) {
  return "Stopped: " + Words(words) + " in " + Seconds(seconds);
}

std::string Loaded(std::string_view listPath, std::int32_t words, bool stopped) {
  return (stopped ? "Stopped: " : "") + Words(words) + " from " + std::string(FileName(listPath));
}

std::string ReadAs(std::string_view codePage) {
  return ", read as " + std::string(codePage);
}

std::string NoneKept(bool forms) {
  return forms ? ": no form starts with a lower-case letter"
               : ": no line starts with a lower-case letter";
}

std::string WithAffixFile(std::string_view affixPath, int skipped, int firstLine,
                          std::string_view why, std::int32_t cappedAt) {
  std::string line = " and " + std::string(FileName(affixPath));
  if (skipped != 0) {
    line += ", whose line " + std::to_string(firstLine);
    if (skipped > 1) line += " and " + std::to_string(skipped - 1) + " more";
    line += (skipped > 1 ? " were" : " was") + std::string(" skipped: ") + std::string(why);
  }
  // Last, as the middle of a long line is what the window elides.
  if (cappedAt != 0) {
    // The separator is "; " after a skip clause and ", " straight after the file name.
    line += (skipped != 0 ? "; " : ", ") + std::string("its stems and the first ") +
            std::to_string(cappedAt) + " forms";
  }
  return line;
}

std::string WithoutAffixFile(std::string_view affixPath, std::string_view reason) {
  std::string line = ", as a plain list: " + std::string(FileName(affixPath));
  // An empty reason means the file is missing; any other reason is the error, shown in brackets.
  if (reason.empty()) return line + " is missing";
  return line + " cannot be read (" + std::string(reason) + ")";
}

std::string Saved(std::string_view filePath, std::int32_t words) {
  return Words(words) + " saved in " + std::string(FileName(filePath));
}

std::string TooLong(std::size_t letters) {
  return "At most " + std::to_string(letters) + " letters";
}

std::string CaseCounts() {
  return "Case counts: the list is lower case";
}

}  // namespace footer
