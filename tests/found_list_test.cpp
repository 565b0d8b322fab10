#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "search/FoundList.h"

// The found list on its own: words stored as they come and read back by
// number. What it makes of an arrangement search it only describes is
// checked through the search itself (search_test).

namespace {

TEST(FoundList, KeepsEveryWordAndReadsThemInAnyOrder) {
  // Long words need more than one length byte; a reserve far too small must grow.
  const std::vector<std::string> words = {"a",
                                          "",
                                          "bcd",
                                          std::string(127, 'f'),
                                          std::string(128, 'g'),
                                          std::string(20000, 'h'),
                                          "\xe9t\xe9\r\n"};
  FoundList list;
  list.Reserve(2, 4);
  const char padded[FoundList::kPad + 8] = "abcdefghij";
  constexpr int kWords = 1000;
  for (int i = 0; i < kWords; ++i) {
    if (i % 3 == 0) {
      list.AddPadded({padded, static_cast<std::size_t>(i % 11)});
    } else {
      list.Add(words[i % words.size()]);
    }
  }
  auto expected = [&](int i) {  // word number i, from 1
    const int k = i - 1;
    return k % 3 == 0 ? std::string(padded, static_cast<std::size_t>(k % 11))
                      : words[k % words.size()];
  };
  ASSERT_EQ(list.Count(), kWords);
  for (int i = 1; i <= kWords; ++i) ASSERT_EQ(list(i), expected(i)) << i;  // in order
  for (int i : {kWords, 1, 500, 64, 65, 63, 129, 128, 999, 2}) {           // and out of it
    EXPECT_EQ(list(i), expected(i)) << i;
  }
  list.ShrinkToFit();
  EXPECT_EQ(list(kWords), expected(kWords));
  list.Release();
  EXPECT_TRUE(list.Empty());
  list.Add("again");
  EXPECT_EQ(list(1), "again");
}

TEST(FoundList, ReleasedHoldsNoWordAndFillsAgain) {
  // Each round writes fewer words than the last one left.
  const char padded[FoundList::kPad + 8] = "abcdefghijklmnopqrstuvw";
  auto word = [&](int k, int round) {
    return std::string_view(padded + (k + round) % 8, 2 + static_cast<std::size_t>(k % 7));
  };
  FoundList list;
  list.Reserve(200000, 2000000);
  for (int round = 0; round < 3; ++round) {
    const int words = 150000 - round * 50000;
    for (int k = 0; k < words; ++k) list.AddPadded(word(k, round));
    ASSERT_EQ(list.Count(), words);
    for (int i = 1; i <= words; ++i) ASSERT_EQ(list(i), word(i - 1, round)) << i;
    list.Release();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.Bytes(), 0u);
  }
}

}  // namespace
