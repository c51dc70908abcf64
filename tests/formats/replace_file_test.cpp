// The folder a path names a file in, as the whole-file replacement flushes it and the board and
// the web console take a file's neighbours from it.
#include <gtest/gtest.h>

#include <string>

#include "formats/replace_file.h"

namespace {

TEST(FolderOf, ABareNameLivesHereAndAFileAtTheRootInTheRoot) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"NEWS.TXT", "."},
      {"", "."},
      {"/NEWS.TXT", "/"},
      {"board/NEWS.TXT", "board"},
      {"/srv/board/NEWS.TXT", "/srv/board"},
      {"board/", "board"},
  };
  for (const auto& c : cases) EXPECT_EQ(formats::FolderOf(c.path), c.folder) << c.path;
}

}  // namespace
