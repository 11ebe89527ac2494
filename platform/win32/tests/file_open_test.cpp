// Opening files by names whose case differs from the file system's, as models and skins name them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win32/file_open.h"

namespace fs = std::filesystem;

// Opens files through paths whose case or separators differ from those on disk. Each test gets its
// own temporary tree with a single file of three bytes, "oak", so content and size show whether
// that very file was reached; the tree is removed afterwards.
class FileOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelmora-open-XXXXXX";
    root_ = mkdtemp(tmpl);
    fs::create_directories(root_ / "Textures" / "Wood");
    std::FILE* f = std::fopen((root_ / "Textures" / "Wood" / "Oak.JPG").c_str(), "wb");
    std::fputs("oak", f);
    std::fclose(f);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(FileOpenTest, FindsEachComponentIgnoringCase) {
  // The backslash row expects either separator to work. The row that names only the folder expects
  // null, although the folder exists.
  struct Case {
    const char* relative;
    bool found;
  } cases[] = {
      {"/Textures/Wood/Oak.JPG", true},   {"/textures/wood/oak.jpg", true}, {"/TEXTURES/WOOD/OAK.JPG", true},
      {"\\textures\\Wood\\oak.jpg", true}, {"/textures/wood/pine.jpg", false}, {"/textures/wood", false},
      {"/nowhere/oak.jpg", false},
  };
  for (const Case& c : cases) {
    std::string path = root_.string() + c.relative;
    std::FILE* f = PlatformOpenFile(path.c_str(), "rb");
    EXPECT_EQ(f != nullptr, c.found) << c.relative;
    if (f) {
      char buf[4] = {};
      EXPECT_EQ(std::fread(buf, 1, 3, f), 3u);
      EXPECT_STREQ(buf, "oak");
      std::fclose(f);
    }
  }
}

TEST_F(FileOpenTest, RefusesOverlongPathsAndNulls) {
  std::string path = root_.string() + "/" + std::string(600, 'a');
  EXPECT_EQ(PlatformOpenFile(path.c_str(), "rb"), nullptr);
  EXPECT_EQ(PlatformOpenFile(nullptr, "rb"), nullptr);
  // Resolving reports failure as an empty string, where opening returns null.
  EXPECT_EQ(PlatformResolvePath(path.c_str()), "");
}

TEST_F(FileOpenTest, WritesReachAnExistingFileOfAnotherCase) {
  std::string path = root_.string() + "/textures/wood/oak.jpg";
  std::FILE* f = PlatformOpenFile(path.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  std::fputs("!", f);
  std::fclose(f);
  // Three bytes plus the appended "!" make 4. Had the call created a second file named oak.jpg,
  // this one would still hold 3.
  EXPECT_EQ(fs::file_size(root_ / "Textures" / "Wood" / "Oak.JPG"), 4u);
}
