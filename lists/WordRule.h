#pragma once

#include "text/Unicode.h"

// What a line of a word list must be to count as a word, in one place: its
// first character, once the line is in normal form C, is a letter that is not
// a capital. That is a lower-case letter of any alphabet (Unicode's Ll: a to
// z, é, ß, я, α, ...) or a letter of a script without case (Lo and Lm: א,
// ب, क, ก, 사, か, 字, ...), which has no capitals to tell names from words.
// Every other line (empty, capitalised or title-case, a digit, a combining
// mark or punctuation first) is no word: it is neither kept nor counted.
// Every path of a load asks this function, through the first-letter slots of
// Grouping, which remember its answers.
inline bool IsWordStart(char32_t first) {
  return text::IsLowerLetter(first) || text::IsCaselessLetter(first);
}
