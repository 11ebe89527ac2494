// Folder enumeration with the platform's wildcards over a temporary tree, and deleting files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace {

// Searches a temporary folder tree with wildcards and compares the names, attributes and sizes
// found, then checks deletion and the wildcard matcher by itself. The fixture builds a small tree
// with mixed case, a name outside ASCII and one subfolder, and removes it after the test. List
// runs a whole search from first match to close, so the tests only compare the names it returns.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template must be a writable array and not
    // a literal.
    char tmpl[] = "/tmp/zelmora-find-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    for (const char* name : {"b.txt", "A.JPG", "c", "image.jpeg", "Zz.Jpg", "图片.png"}) Write(name, "hello");
    ASSERT_EQ(mkdir((root_ + "/sub").c_str(), 0755), 0);
    Write("sub/x.png", "1234567");
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
  void Write(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen((root_ + "/" + name).c_str(), "wb");
    // This assertion leaves only Write; the calling test goes on, marked as failed.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Gathers the names in the order found. A search that can't start gives an empty list, so no
  // match and a refused pattern look the same here. It also checks that a finished search stays
  // finished and that a handle closes only once.
  std::vector<std::string> List(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled in the first entry, so the name is stored before asking
    // for the next.
    do names.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    EXPECT_FALSE(FindNextFileA(find, &data));
    EXPECT_TRUE(FindClose(find));
    EXPECT_FALSE(FindClose(find));
    return names;
  }
  std::string root_;
};

using Names = std::vector<std::string>;

TEST_F(Files, WildcardsFollowThePlatformInSortedOrder) {
  struct Case {
    const char* pattern;
    Names names;
  } cases[] = {
      {"/*.*", {".", "..", "A.JPG", "Zz.Jpg", "b.txt", "c", "image.jpeg", "sub", "图片.png"}},
      {"/*.jpg", {"A.JPG", "Zz.Jpg"}},
      {"/?.txt", {"b.txt"}},
      {"/??.png", {"图片.png"}},
      {"/*.", {".", "..", "c", "sub"}},
      {"/SUB/*.*", {".", "..", "x.png"}},
      {"/B.TXT", {"b.txt"}},
      {"/sub", {"sub"}},
      {"/nothing*", {}},
      {"/missing/*.*", {}},
      {"/b.txt/*.*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(List(root_ + c.pattern), c.names);
  }
}

TEST_F(Files, EntriesCarryAttributesAndSizes) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((root_ + "/sub").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_DIRECTORY));
  FindClose(find);
  ASSERT_EQ(symlink(root_.c_str(), (root_ + "/sub/up").c_str()), 0);  // a link back to an enclosing folder
  find = FindFirstFileA((root_ + "/sub/up").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // The reparse flag sits beside the directory flag, so a recursive walk can tell the link from a
  // real folder and avoid circling through it.
  EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  FindClose(find);
  find = FindFirstFileA((root_ + "/sub/*.png").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(data.nFileSizeLow, 7u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  FindClose(find);
}

TEST_F(Files, OverLongPathsAreSkippedOrRefused) {
  // Two nested folders are needed because a single name can't hold more than 255 bytes on the
  // usual Linux file systems.
  std::string deep = root_ + "/" + std::string(200, 'd');
  ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  deep += "/" + std::string(200, 'e');
  ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  // Write puts root_ and a slash in front, so both are cut off here.
  std::string tail = deep.substr(root_.size() + 1);
  Write(tail + "/ok", "");
  // With a root of 24 bytes, deep is 426 long and the name 93, so the full path is 426 + 1 + 93 =
  // 520 bytes. The search must leave this entry out and still return "ok".
  Write(tail + "/" + std::string(519 - deep.size(), 'f'), "");  // one byte over the limit
  EXPECT_EQ(List(deep + "/*.*"), (Names{".", "..", "ok"}));
  EXPECT_EQ(List(deep + "/" + std::string(600, '?')), Names{});
}

TEST_F(Files, BadArgumentsFailCleanly) {
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA(nullptr, &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstFileA((root_ + "/*.*").c_str(), nullptr), INVALID_HANDLE_VALUE);
  // A pattern that ends in a slash has no name to look for.
  EXPECT_EQ(FindFirstFileA((root_ + "/").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST_F(Files, DeleteRemovesFilesOnly) {
  EXPECT_FALSE(DeleteFileA((root_ + "/sub").c_str()));
  // The folder must still be there after the refused deletion, so the return value alone is not
  // relied on.
  struct stat st;
  EXPECT_EQ(stat((root_ + "/sub").c_str(), &st), 0);
  EXPECT_TRUE(DeleteFileA((root_ + "/b.txt").c_str()));
  EXPECT_NE(stat((root_ + "/b.txt").c_str(), &st), 0);
  EXPECT_FALSE(DeleteFileA((root_ + "/b.txt").c_str()));
  EXPECT_FALSE(DeleteFileA(nullptr));
  EXPECT_FALSE(DeleteFileA((root_ + "/missing/x").c_str()));
}

TEST(Wildcards, MatchTable) {
  // With no 'b' to find, a matcher that retries every split among the stars would run practically
  // without end on 250 letters.
  const std::string many_a(250, 'a');
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "noext", true},   {"*.*", ".", true},          {"*.jpg", "a.JPG", true},
      {"*.jpg", "a.jpeg", false}, {"a?c", "a中c", true},       {"a?c", "ac", false},
      {"*.", "a.b", false},     {"*.", "ab", true},          {"a*.*", "abc", true},
      {"*.x", "model.X", true}, {"*d*", "abcdef", true},     {"", "", true},
      {"*a*a*a*a*a*a*a*a*a*b", many_a.c_str(), false},  // answers at once
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlatformWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

}  // namespace
