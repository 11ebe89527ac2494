// The small helpers: file-type tests by extension, random ranges, skin and data-file paths, the frame counter,
// bounded text helpers and the whole-file writer.
#include "app/helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/screen_globals.h"
#include "app/tests/app_files.h"
#include "engine/event_receiver.h"
#include "engine/model_view_camera.h"
#include "engine/render_settings.h"
#include "engine/timer_task.h"
#include "platform/win32/time.h"
#include "ui/menu.h"

namespace {

// Each helper gets ordinary input and then the edges: null or empty text, a buffer filled to its
// last byte, a file or object that is not there. The file tests work on real files made through
// ProgramFolder, and the timing tests step a fake clock, so no test waits. Several helpers read
// process-wide globals, such as the skin and program folders, the slide-show timer and the cube
// camera. A test that changes one of these puts it back or clears it before it ends, because the
// tests share one process.
TEST(FileTypes, ByExtensionOfAnExistingPath) {
  ProgramFolder folder;
  std::filesystem::create_directory(folder.Path("folder.png"));
  std::filesystem::create_directory(folder.Path("dot.dir"));
  struct Case {
    const char* name;
    bool create;
    bool image;
    bool model;
  } cases[] = {
      {"a.JPG", true, true, false},        {"b.jpeg", true, true, false},     {"c.jpe", true, false, false},
      {"d.tar.gz", true, false, false},    {"e.X", true, false, true},        {"f.ms3d", true, false, true},
      {"g.max", true, false, false},       {"dot.dir/noext", true, false, false}, {"trail.", true, false, false},
      {"missing.png", false, false, false}, {"folder.png", false, true, false}, {"h.pngabcdefgh", true, false, false},
      {"i.wbmp", true, true, false},       {"j.tiff", true, true, false},     {"k.3DS", true, false, true},
      {"l.xyz", true, false, false},       {"m.prj", true, false, true},      {"n.ter", true, false, true},
  };
  // A path must exist to count, but it need not be a regular file: the directory folder.png passes
  // as an image while missing.png does not. The extension is taken from the last name only, so the
  // dot in dot.dir/noext does not count, and it is compared whole, so h.pngabcdefgh fails.
  for (const Case& c : cases) {
    std::string path = folder.Path(c.name);
    if (c.create) folder.Write(c.name, "x");
    EXPECT_EQ(IsImageFile(path.c_str()), c.image) << c.name;
    EXPECT_EQ(IsModelFile(path.c_str()), c.model) << c.name;
  }
  EXPECT_FALSE(IsImageFile(""));
  EXPECT_FALSE(IsModelFile(nullptr));
}

TEST(FileQueries, SizeAndExistence) {
  ProgramFolder folder;
  std::string path = folder.Write("sized.bin", std::string(1234, 'z'));
  folder.Write("empty.bin", "");
  EXPECT_EQ(QueryFileSize(path.c_str()), 1234u);
  // An empty file and a missing one both give 0, so the size alone cannot tell a caller whether
  // the file is there.
  EXPECT_EQ(QueryFileSize(folder.Path("empty.bin").c_str()), 0u);
  EXPECT_EQ(QueryFileSize(folder.Path("none.bin").c_str()), 0u);
  EXPECT_TRUE(FileExists(path.c_str()));
  EXPECT_TRUE(FileExists(folder.Path("*.bin").c_str()));  // a wildcard that matches counts
  EXPECT_FALSE(FileExists(folder.Path("*.txt").c_str()));
}

TEST(RandomInRange, LowToHighInclusiveAndTheSameEveryRun) {
  EXPECT_EQ(RandomInRange(5, 5), 5);
  struct Range {
    int low, high;
  } ranges[] = {{0, 1}, {2, 11}, {12, 16}, {0, 11}};
  // The extremes of 2000 draws must equal both ends, which shows that each end can come up and
  // that nothing falls outside. Even the 12 values of 0 to 11 leave practically no chance of
  // missing an end.
  for (const Range& r : ranges) {
    std::vector<int> seen;
    for (int i = 0; i < 2000; ++i) seen.push_back(RandomInRange(r.low, r.high));
    EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), r.low);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), r.high);
  }
  // Seeding twice with the same value must repeat the same 20 numbers, so the draws depend on the
  // platform generator alone.
  PlatformSeedRand(1);
  std::vector<int> first, second;
  for (int i = 0; i < 20; ++i) first.push_back(RandomInRange(0, 100));
  PlatformSeedRand(1);
  for (int i = 0; i < 20; ++i) second.push_back(RandomInRange(0, 100));
  EXPECT_EQ(first, second);
}

class SkinFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(saved_, g_skinFolder, sizeof(saved_));
    savedLength_ = g_skinFolderLength;
  }
  void TearDown() override {
    std::memcpy(g_skinFolder, saved_, sizeof(saved_));
    g_skinFolderLength = savedLength_;
  }
  // The text and its length have to change together. The copy is unbounded, so the folder must fit
  // the global buffer.
  void SetSkinFolder(const std::string& folder) {
    std::strcpy(g_skinFolder, folder.c_str());
    g_skinFolderLength = int(folder.size());
  }
  // SetUp and TearDown copy this whole size out of and into g_skinFolder, so it must not be larger
  // than that buffer.
  char saved_[520];
  int savedLength_ = 0;
};

TEST_F(SkinFolderTest, SkinPathAppendsOnlyWhatFits) {
  SetSkinFolder("/opt/zelmora/gui/");
  char path[520];
  // The buffer has to hold the folder already; SkinPath keeps that part and replaces what follows
  // it.
  std::strcpy(path, g_skinFolder);
  EXPECT_STREQ(SkinPath("panel.png", path), "/opt/zelmora/gui/panel.png");
  EXPECT_STREQ(SkinPath("dot.png", path), "/opt/zelmora/gui/dot.png");  // cut back before appending

  // The folder is 17 characters long, so a name of 502 makes 519 and the terminator fills byte
  // 520. One character more and the name is dropped whole, not cut, leaving just the folder.
  std::string exact(519 - g_skinFolderLength, 'n');
  EXPECT_EQ(std::strlen(SkinPath(exact.c_str(), path)), 519u);
  std::string over(520 - g_skinFolderLength, 'n');
  EXPECT_STREQ(SkinPath(over.c_str(), path), "/opt/zelmora/gui/");
}

TEST(ProgramFiles, NamedFromTheProgramFolderWithinTheLimit) {
  ProgramFolder folder;
  char path[520];
  ASSERT_TRUE(ProgramFilePath("albums.dat", path));
  EXPECT_EQ(std::string(path), folder.Path("albums.dat"));

  std::string saved = g_programFolder;
  std::string deep = "/" + std::string(508, 'd') + "/";  // 510 bytes: "albums.dat" would make 520
  std::strcpy(g_programFolder, deep.c_str());
  // The 520 characters would need 521 bytes with the terminator. The refusal also empties the
  // path, so no shortened name is left behind; "a.dat" makes 515 and fits.
  EXPECT_FALSE(ProgramFilePath("albums.dat", path));
  EXPECT_STREQ(path, "");
  EXPECT_TRUE(ProgramFilePath("a.dat", path));
  std::strcpy(g_programFolder, saved.c_str());
}

TEST(WholeFiles, ReplacedOnlyByACompleteWrite) {
  ProgramFolder folder;
  std::string path = folder.Write("kept.dat", "old\r\n");
  EXPECT_TRUE(WriteWholeFile(path.c_str(), "new\r\n"));
  EXPECT_EQ(folder.Read("kept.dat"), "new\r\n");
  // The new text goes into a ".new" file beside the old one first; after a success that file must
  // be gone.
  EXPECT_EQ(folder.Read("kept.dat.new"), "<missing>");

  // The file beside it cannot be made: the old file stays as it was.
  std::filesystem::create_directory(folder.Path("kept.dat.new"));
  EXPECT_FALSE(WriteWholeFile(path.c_str(), "lost\r\n"));
  EXPECT_EQ(folder.Read("kept.dat"), "new\r\n");
  // A folder nobody may write into.
  EXPECT_FALSE(WriteWholeFile("/proc/self/zelmora-options.dat", "x"));
}

TEST(FrameCounter, CountsTheCallsOfTheLastWholeSecond) {
  PlatformUseFakeTime(true, 100000);
  EXPECT_EQ(CountFramesPerSecond(), 0);  // the first call starts the second
  // 59 steps of 16 ms make 944 ms, so the first second is still open and the figure stays 0.
  for (int i = 0; i < 59; ++i) {
    PlatformAdvanceFakeTime(16);
    EXPECT_EQ(CountFramesPerSecond(), 0);
  }
  // 944 + 60 = 1004 ms, just past the whole second.
  PlatformAdvanceFakeTime(60);  // the second is over: this call closes it uncounted
  int closed = CountFramesPerSecond();
  EXPECT_TRUE(closed == 59 || closed == 60) << closed;
  PlatformAdvanceFakeTime(16);
  // The figure holds until the next second is over.
  EXPECT_EQ(CountFramesPerSecond(), closed);
  PlatformUseFakeTime(false);
}

TEST(TimersAndCameras, SlideShowRestartAndCubeViewport) {
  PlatformUseFakeTime(true, 5000);
  cTimerTask timer;
  // The global points at a local object, so it must be cleared before the test returns.
  g_slideShowTimer = &timer;
  RestartSlideShowTimer();
  EXPECT_TRUE(timer.enabled);
  EXPECT_EQ(timer.last, 5000u);
  // Restarting enables the timer and stamps its time but does not put it on the receiver list.
  EXPECT_EQ(std::count(g_eventReceivers.begin(), g_eventReceivers.end(), &timer), 0);
  g_slideShowTimer = nullptr;
  RestartSlideShowTimer();  // without a timer nothing happens
  PlatformUseFakeTime(false);

  // Starting from -1 shows that the outputs are written: without a camera they become 0, where
  // untouched ones would add up to -4.
  int l = -1, t = -1, r = -1, b = -1;
  GetCubeViewport(&l, &t, &r, &b);
  EXPECT_EQ(l + t + r + b, 0);
  cModelViewCamera camera;
  // The viewport is given as edges, not as a size: the right edge comes back as 790, not as the
  // width 780.
  camera.trackball.windowRect = RECT{10, 35, 790, 560};
  g_cubeCamera = &camera;
  GetCubeViewport(&l, &t, &r, &b);
  EXPECT_EQ(l, 10);
  EXPECT_EQ(t, 35);
  EXPECT_EQ(r, 790);
  EXPECT_EQ(b, 560);
  g_cubeCamera = nullptr;
}

TEST(MaterialPower, ClampedToItsRange) {
  sRenderSettings settings;
  InitRenderSettings(settings);
  // Below 0 becomes 0 and above 128 becomes 128. All these values are exact in a float, so a plain
  // equality is enough.
  for (auto [given, kept] : {std::pair{-5.0f, 0.0f}, {300.0f, 128.0f}, {64.5f, 64.5f}, {128.0f, 128.0f}}) {
    settings.SetPower(given);
    EXPECT_EQ(settings.material.Power, kept) << given;
  }
}

TEST(Texts, CaseConversionIsAsciiOnly) {
  // Each byte of the two Chinese characters is 0x80 or higher and must pass unchanged. Under
  // Latin-1 rules 0xe5 would turn into 0xc5 in upper case and break the UTF-8 sequence.
  char text[] = "Ab\xe5\x9b\xbe\xe5\x83\x8f Zz";  // "图像" between ASCII letters
  StrToLower(text);
  EXPECT_STREQ(text, "ab\xe5\x9b\xbe\xe5\x83\x8f zz");
  StrToUpper(text);
  EXPECT_STREQ(text, "AB\xe5\x9b\xbe\xe5\x83\x8f ZZ");
  StrToLower(nullptr);
  StrToUpper(nullptr);
}

TEST(Texts, BoundedFormattingAndAppending) {
  char small[12];
  std::memset(small, '#', sizeof(small));
  // Ten bytes hold nine characters and the terminator; the array is two bytes longer so that a
  // write past the limit shows.
  FormatText10(small, "%s", "0123456789abcdef");
  EXPECT_STREQ(small, "012345678");
  EXPECT_EQ(small[10], '#');  // nothing past the 10 bytes
  char big[513];
  big[512] = '#';
  // The format asks for 600 digits, which are cut to 511 and a terminator.
  FormatText512(big, "%0600d", 7);
  EXPECT_EQ(std::strlen(big), 511u);
  EXPECT_EQ(big[512], '#');

  char hex[20] = "";
  EXPECT_STREQ(AppendHexPrefix(hex), "0x");
  // 18 characters, two more and the terminator would need 21 bytes of the 20.
  char full[20];
  std::memset(full, 'f', 18);
  full[18] = '\0';
  EXPECT_EQ(AppendHexPrefix(full), nullptr);  // no room for the two characters and the terminator
  // With no terminator in the buffer, the search for the end of the text has to stop at byte 20.
  char unterminated[20];
  std::memset(unterminated, 'u', sizeof(unterminated));
  EXPECT_EQ(AppendHexPrefix(unterminated), nullptr);

  char buffer[32] = "/albums/";
  char* destination = buffer;
  // No buffer size is passed in, so the caller must leave room: here 8 + 5 characters and the
  // terminator take 14 of 32 bytes.
  EXPECT_EQ(AppendString("cats/", &destination), buffer);
  EXPECT_STREQ(buffer, "/albums/cats/");
}

TEST(Texts, Utf8Validity) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("\xe5\x9b\xbe\xe5\x83\x8f"));
  EXPECT_TRUE(IsValidUtf8("\xf0\x9f\x98\x80"));
  EXPECT_FALSE(IsValidUtf8("\xe5\x9b"));      // cut
  // These two bytes would decode to "/", which has a one-byte form; a second spelling of a
  // character must be refused.
  EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));      // overlong
  EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));  // surrogate
  EXPECT_FALSE(IsValidUtf8("\xff"));
  // 0xb5 is a continuation byte, which cannot start a character.
  EXPECT_FALSE(IsValidUtf8("\xb5\xc4"));  // code page 936 bytes
}

}  // namespace

TEST(MenuItems, EnabledOnlyWhenPresentAndFlagged) {
  cUiMenu* menu = CreateUiMenu(40);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->AppendItem(7, "打开", false));
  EXPECT_TRUE(IsMenuItemEnabled(7, menu));
  // Clearing the flag leaves the item in the menu, so this is a different case from item 8, which
  // was never added.
  menu->FindItemById(7)->flags &= ~unsigned(kUiMenuItemEnabled);
  EXPECT_FALSE(IsMenuItemEnabled(7, menu));
  EXPECT_FALSE(IsMenuItemEnabled(8, menu));
  EXPECT_FALSE(IsMenuItemEnabled(7, nullptr));
  delete menu;
}
