// Clipboard text through a replaceable backend, global memory blocks and the UTF-8/UTF-16 conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32.h"

namespace {

// Exercises clipboard calls, movable memory blocks and the code page conversions. The clipboard
// tests swap the system clipboard for an in-memory one: text goes from a global block through
// SetClipboardData into a plain string, and comes back through GetClipboardData as UTF-16. The
// fixture installs the fake before a test and removes it afterwards, and gtest builds a new
// fixture per test, so text starts empty. The conversion tests need no fixture and run tables of
// inputs, buffer sizes and expected results.
class FakeClipboard : public PlatformClipboardBackend {
 public:
  bool Open() override { return !busy; }
  bool GetText(std::string* utf8) override {
    // Reporting failure for empty text lets a test play a clipboard that holds no text.
    if (text.empty()) return false;
    *utf8 = text;
    return true;
  }
  bool SetText(const std::string& utf8) override {
    text = utf8;
    return true;
  }
  void Close() override {}
  bool busy = false;
  std::string text;
};

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override { PlatformSetClipboardBackend(&fake_); }
  void TearDown() override {
    // The failure switch is not part of the fixture, so it is turned off here even after an
    // assertion has ended the test early.
    PlatformFailGlobalAlloc(false);
    // The backend points at a member of this fixture, so it has to be withdrawn before the fixture
    // is destroyed.
    PlatformSetClipboardBackend(nullptr);
  }
  FakeClipboard fake_;
};

TEST_F(Clipboard, CopyHandsTheBlockOver) {
  const char* text = "复制 copy";
  // The extra byte holds the terminator, since CF_TEXT data carries no length of its own.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  ASSERT_NE(block, nullptr);
  char* p = static_cast<char*>(GlobalLock(block));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, text, std::strlen(text) + 1);
  EXPECT_FALSE(GlobalUnlock(block));  // no longer locked
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // already open
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_NE(SetClipboardData(CF_TEXT, block), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(fake_.text, text);
  EXPECT_EQ(GlobalLock(block), nullptr);  // the clipboard owns and has released it
}

TEST_F(Clipboard, PasteGivesUtf16Text) {
  fake_.text = "粘贴a𝄞";
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  const WCHAR* wide = static_cast<const WCHAR*>(GlobalLock(data));
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide), u"粘贴a𝄞");
  char narrow[256];
  // The count includes the terminator: 3 + 3 + 1 + 4 bytes of UTF-8 plus one gives 12.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, wide, -1, narrow, 256, nullptr, nullptr),
            int(std::strlen("粘贴a𝄞") + 1));
  EXPECT_STREQ(narrow, "粘贴a𝄞");
  GlobalUnlock(data);
  EXPECT_TRUE(CloseClipboard());

  fake_.text.clear();
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // no text
  CloseClipboard();
}

TEST_F(Clipboard, BusyAndAllocationFailuresAreReported) {
  fake_.busy = true;
  EXPECT_FALSE(OpenClipboard(nullptr));
  EXPECT_FALSE(CloseClipboard());
  EXPECT_FALSE(EmptyClipboard());
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);  // not open: the caller keeps the block
  // GlobalFree returns null on success and the handle itself on failure, as the foreign handle
  // test below shows.
  EXPECT_EQ(GlobalFree(block), nullptr);
  PlatformFailGlobalAlloc(true);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 4), nullptr);
}

TEST(GlobalMemory, ForeignHandlesFail) {
  int not_a_block;
  // The address of a local variable never came from GlobalAlloc, so the lock has to refuse it
  // instead of treating it as a block.
  EXPECT_EQ(GlobalLock(&not_a_block), nullptr);
  EXPECT_FALSE(GlobalUnlock(&not_a_block));
  EXPECT_EQ(GlobalFree(&not_a_block), &not_a_block);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
}

TEST(CodePages, NarrowToWide) {
  WCHAR wide[8];
  // An in_bytes of -1 means up to and including the terminator, so "a中𝄞" gives 1 + 1 + 2 + 1 = 5
  // units, the last character being a surrogate pair. A dst of 0 passes a null buffer and asks
  // only for that size.
  struct Case {
    const char* in;
    int in_bytes;
    DWORD flags;
    int dst;
    int result;
    std::u16string out;
  } cases[] = {
      {"a中𝄞", -1, 0, 8, 5, std::u16string(u"a中𝄞") + u'\0'},
      {"a中𝄞", -1, 0, 0, 5, u""},              // size query
      {"a中𝄞", 4, 0, 8, 2, u"a中"},            // explicit length, no terminator
      {"\xFFz", 2, 0, 8, 2, u"\xFFFDz"},        // malformed byte
      {"\xFFz", 2, MB_ERR_INVALID_CHARS, 8, 0, u""},
      {"\xE4\xB8", 2, 0, 8, 2, u"\xFFFD\xFFFD"},  // cut character
      {"abcdefghij", -1, 0, 8, 0, u""},           // does not fit: nothing written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::fill(std::begin(wide), std::end(wide), u'#');
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, c.flags, c.in, c.in_bytes, c.dst ? wide : nullptr, c.dst), c.result);
    if (c.dst && c.result) {
      EXPECT_EQ(std::u16string(wide, size_t(c.result)), c.out);
    }
    // The '#' put in beforehand must survive a failed call, which shows that no partial text was
    // written.
    if (c.result == 0) {
      EXPECT_EQ(wide[0], u'#');
    }
  }
}

TEST(CodePages, WideToNarrowCutsBetweenCharacters) {
  // The result counts the terminator. With 5 bytes, "ab" takes 2 and 中 would take 3, so only "ab"
  // and its terminator are written, 3 in all; with 6 bytes 中 fits exactly.
  struct Case {
    std::u16string in;
    int dst;
    int result;
    std::string out;
  } cases[] = {
      {u"ab中文", 5, 3, "ab"},       // 中 would need bytes 2-4, leaving no room for the terminator
      {u"ab中文", 6, 6, "ab中"},
      {u"ab中文", 9, 9, "ab中文"},
      {u"a\xD800z", 8, 6, "a\xEF\xBF\xBDz"},  // lone surrogate
      {u"", 4, 1, ""},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, c.in.c_str(), -1, buffer, c.dst, nullptr, nullptr), c.result);
    EXPECT_EQ(std::string(buffer), c.out);
  }
  // A long paste fills at most 255 bytes and never splits a character.
  std::u16string many(300, u'中');
  char buffer[256];
  // 85 characters of 3 bytes make 255, and the terminator fills the last of the 256 bytes.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, many.c_str(), -1, buffer, 256, nullptr, nullptr), 256);
  EXPECT_EQ(std::strlen(buffer), 255u);
  // A null source and code page 937 both give 0, the failure result.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, nullptr, -1, buffer, 256, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(937, 0, many.c_str(), -1, buffer, 256, nullptr, nullptr), 0);
}

}  // namespace
