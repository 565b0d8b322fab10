#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lists/DictionaryBuilder.h"
#include "lists/LineReader.h"
#include "lists/kernels/LineKernelChoice.h"
#include "tests/plain/PlainReading.h"

// What the suites of the loader share: choosing the line kernel for a test,
// reading a file with the loader's own parts, and the plain reading's words.

// Names the kernel in test listings (found by argument-dependent lookup).
inline void PrintTo(LineKernelChoice g, std::ostream* os) {
  *os << LineKernelName(g);
}

// Sets the line kernel a load runs, and gives back the program's own choice
// when a test ends.
struct KernelFor {
  explicit KernelFor(LineKernelChoice g) { ChooseLineKernel(g); }
  ~KernelFor() { ChooseLineKernel(LineKernelChoice::automatic); }
};

// A file read by the loader's own parts with blocks of `block` bytes, as a
// load does with its large ones, and with line kernel `kernel`: whether it was
// read as 8-bit text, and the dictionary made of it.
struct ReadInBlocks {
  ReadInBlocks(const std::string& file, std::size_t block,
               LineKernelChoice kernel = LineKernelChoice::automatic)
      : chosen(kernel), reader(block) {
    EXPECT_EQ(reader.Open(file), "");
    EXPECT_EQ(builder.AddLines(reader, [] { return true; }), DictionaryBuilder::Read::end);
    EXPECT_EQ(reader.Error(), "");
    dictionary = builder.Finish();
    for (std::int32_t i = 0; i < dictionary.words.Count(); ++i) {
      words.emplace_back(dictionary.words(i));
    }
  }
  KernelFor chosen;
  LineReader reader;
  DictionaryBuilder builder;
  Dictionary dictionary;
  std::vector<std::string> words;
};

// The words a load makes of `bytes`, by the plain reading (tests/plain).
inline std::vector<std::string> PlainWords(std::string_view bytes) {
  std::vector<std::string> words;
  for (const plain::Word& w : plain::Read(bytes).words) words.push_back(w.utf8);
  return words;
}
