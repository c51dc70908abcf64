// Real Vietnamese that none of us wrote: Debian's hunspell-vi word list through the converter.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "text/charset.h"
#include "text/convert.h"

namespace {

constexpr const char kWordList[] = "/usr/share/hunspell/vi_VN.dic";

// The words of a hunspell dictionary: the first line is a count, a '/' starts the affix flags.
std::vector<std::string> Words() {
  std::ifstream f(kWordList);
  std::vector<std::string> words;
  std::string line;
  std::getline(f, line);
  while (std::getline(f, line)) {
    line = line.substr(0, line.find('/'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) words.push_back(line);
  }
  return words;
}

text::Outcome ConvertAs(text::Direction d, const std::string& in, const std::string& charset = {}) {
  text::Options o;
  o.direction = d;
  o.charset = charset;
  return text::Convert(in, o);
}

TEST(WordList, EveryWordTheCodePageCanHoldRoundTripsThroughUtf8AndCp1258) {
  const auto words = Words();
  if (words.empty()) GTEST_SKIP() << kWordList << " is missing (Debian package hunspell-vi)";
  std::size_t converted = 0, skipped = 0;
  std::set<unsigned char> bytes_seen;
  for (const std::string& w : words) {
    text::Outcome enc = ConvertAs(text::Direction::Encode, w);
    if (!enc.ok) {
      // Only characters outside the code page may stop a word, never a fault of the reader.
      EXPECT_NE(enc.error.find("cannot be written in the code page"), std::string::npos) << w;
      ++skipped;
      continue;
    }
    ++converted;
    for (char c : enc.output) bytes_seen.insert(static_cast<unsigned char>(c));
    text::Outcome dec = ConvertAs(text::Direction::Decode, enc.output);
    ASSERT_TRUE(dec.ok) << w;
    EXPECT_EQ(dec.output, w);
    // CP1258 carries most tones as combining marks, so this goes through the composition.
    text::Recoded cp = text::Recode(w, "UTF-8", "CP1258");
    ASSERT_TRUE(cp.ok) << w;
    text::Outcome via = ConvertAs(text::Direction::Encode, cp.text, "CP1258");
    ASSERT_TRUE(via.ok) << w << ": " << via.error;
    EXPECT_EQ(via.output, enc.output) << w;
  }
  std::cout << "hunspell-vi: " << words.size() << " words, " << converted << " converted, "
            << skipped << " skipped, " << bytes_seen.size() << " distinct code-page bytes\n";
  EXPECT_GT(converted, words.size() * 9 / 10);
}

}  // namespace
