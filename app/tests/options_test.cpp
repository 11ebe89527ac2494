// "options.dat": the line reader, the keys and their abbreviations, the range checks and derived values, damaged
// files, and files written by one run read back by the next.
#include "app/options.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/tests/app_files.h"
#include "engine/render_settings.h"

namespace {

// Ends every entry with CR LF, the last one too, so an empty entry becomes a blank line in the
// file. A test that wants a last line without a line end has to append it by hand.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// Only the text settings are freed around a test. The numeric settings are globals that carry over
// from one test to the next, so a test that relies on a starting value assigns it first.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { FreeOptionTexts(); }
  void TearDown() override { FreeOptionTexts(); }
  // ReadOptions takes no path, so the text has to be in the program folder under this name before
  // the call.
  void Read(const std::string& text) {
    folder_.Write("options.dat", text);
    ReadOptions();
  }
  ProgramFolder folder_;
};

// The long line has 1504 characters against a buffer of 1024, which leaves room for 1023 and the
// terminator.
TEST(ReadTextLine, TrimsCutsAndStopsAtBlankLines) {
  tools::FixtureDir dir;
  std::string longLine(1500, 'w');
  std::string text = "  first line \r\n\tsecond\t\r\n" + longLine + "tail\r\nafter\r\n\r\nhidden\r\n";
  std::string path = dir.Write("lines.txt", std::vector<uint8_t>(text.begin(), text.end()));
  // Opened in binary mode so that the reader itself meets the CR LF pairs on every platform.
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char line[1024];
  ReadTextLine(line, file, sizeof(line));
  EXPECT_STREQ(line, "first line");
  ReadTextLine(line, file, sizeof(line));
  EXPECT_STREQ(line, "second");
  ReadTextLine(line, file, sizeof(line));
  EXPECT_EQ(std::string(line), longLine.substr(0, 1023));  // cut; the rest of that line is dropped
  ReadTextLine(line, file, sizeof(line));
  EXPECT_STREQ(line, "after");
  ReadTextLine(line, file, sizeof(line));
  EXPECT_STREQ(line, "");  // the blank line ends reading
  std::fclose(file);

  std::string last = dir.Write("last.txt", {'x', 'y', '\r', '\n', 'z'});  // no line end on the last line
  file = std::fopen(last.c_str(), "rb");
  // Filled with marks first: with a size of 1 only the terminator fits, and the test sees it
  // replace the first mark.
  char tiny[2] = {'#', '#'};
  ReadTextLine(tiny, file, 1);  // no room for a character
  EXPECT_STREQ(tiny, "");
  ReadTextLine(nullptr, file, 10);
  ReadTextLine(line, nullptr, sizeof(line));
  EXPECT_STREQ(line, "");
  // It takes two reads to reach "z", so the calls above with no room, no buffer or no file used up
  // no line of this file.
  ReadTextLine(line, file, sizeof(line));
  ReadTextLine(line, file, sizeof(line));
  EXPECT_STREQ(line, "z");
  ReadTextLine(line, file, sizeof(line));
  EXPECT_STREQ(line, "");
  std::fclose(file);
}

// A value out of range leaves the setting as it started: cachetime 5000 gives 30000 again and
// thumbnails 12 gives 5. Rows and columns are judged together: 8 by 3 is taken as it is, 3 by 7
// turns into 5 by 5, and 0 by 4 gives 2 by 2.
TEST_F(OptionsTest, RangeChecks) {
  struct Case {
    const char* lines;
    int cache, rows, cols, thumbnails, effect, perPage;
  } cases[] = {
      {"cachetime 5000\r\nthumbnails 12\r\nimageeffect 9\r\n", 30000, 2, 2, 5, 0, 4},
      {"cachetime 120000\r\nthumbnails 9\r\nimageeffect 5\r\n", 120000, 2, 2, 9, 5, 4},
      {"librows 3\r\nlibcols 7\r\n", 30000, 5, 5, 5, 0, 25},
      {"librows 0\r\nlibcols 4\r\n", 30000, 2, 2, 5, 0, 4},
      {"librows 8\r\nlibcols 3\r\n", 30000, 8, 3, 5, 0, 24},
      {"librows 2147483647\r\nlibcols 5\r\n", 30000, 2, 2, 5, 0, 4},  // a page too large to count
      {"thumbnails 2\r\nimageeffect -1\r\ncachetime 999999999999\r\n", 30000, 2, 2, 5, 0, 4},
  };
  // Each row starts from the same settings. Otherwise the 120000 accepted in the second row would
  // still be there in the third, which expects 30000.
  for (const Case& c : cases) {
    g_cacheTime = 30000;
    g_libRows = g_libCols = 2;
    g_thumbnailCount = 5;
    g_imageEffect = 0;
    Read(c.lines);
    EXPECT_EQ(g_cacheTime, c.cache) << c.lines;
    EXPECT_EQ(g_libRows, c.rows) << c.lines;
    EXPECT_EQ(g_libCols, c.cols) << c.lines;
    EXPECT_EQ(g_thumbnailCount, c.thumbnails) << c.lines;
    EXPECT_EQ(g_imageEffect, c.effect) << c.lines;
    // The page size is derived from the rows and columns after their check, as in 8 * 3 = 24.
    EXPECT_EQ(g_itemsPerPage, c.perPage) << c.lines;
  }
}

// Unknown keys and a line without a blank are passed over without ending the reading:
// lastfindtarget comes after both and still arrives.
TEST_F(OptionsTest, KeysValuesAndDerivedGlobals) {
  Read(Lines({"back 10", "backgreen 20", "backblue 300", "textred 1", "textgreen 2", "textblue 3",
              "disabledcolor -2697514", "normalcolor 4292927712", "tooltip 7", "history 0", "imageeffect 3",
              "diffusered 0.250000", "movespeed 9999999999", "slidespeed abc", "nonsense 5", "lacksablank",
              "lastfindtarget  /home/me/图片/风景"}));
  EXPECT_EQ(g_backRed, 10);  // "back" is the start of backred, the first key it begins
  // Blue 300 is 0x12C, so its upper bit lands in the green byte: 0x1400 | 0x012C is 0x152C, and
  // the colour becomes 0xFF0A152C.
  EXPECT_EQ(g_backColour, 0xFF000000u | (10u << 16) | (20u << 8) | 300u);  // components spill, unchecked
  EXPECT_EQ(g_textColour, 0xFF010203u);
  // A colour may be written signed or unsigned: -2697514 is 0xFFD6D6D6 in 32 bits, and 4292927712,
  // though above INT_MAX, is 0xFFE0E0E0. Clamping as for movespeed would spoil the second.
  EXPECT_EQ(g_disabledColour, 0xFFD6D6D6u);
  EXPECT_EQ(g_normalColour, 0xFFE0E0E0u);
  EXPECT_TRUE(g_showTooltips);
  EXPECT_FALSE(g_keepHistory);
  EXPECT_EQ(g_transitionEffect, -1);
  EXPECT_EQ(g_transitionGroup, -13);
  EXPECT_FLOAT_EQ(g_lightDiffuseRed, 0.25f);
  EXPECT_EQ(g_moveSpeed, INT_MAX);  // clamped, not wrapped
  EXPECT_EQ(g_slideSpeed, 0);       // no digits read as 0
  ASSERT_NE(g_lastFindTarget, nullptr);
  // The two blanks before the path are dropped, while its UTF-8 bytes come through unchanged.
  EXPECT_STREQ(g_lastFindTarget, "/home/me/图片/风景");

  Read(Lines({"imageeffect 0"}));
  EXPECT_EQ(g_transitionEffect, -16);  // effects off
  EXPECT_EQ(g_transitionGroup, -13);   // kept
  g_keepHistory = true;
  g_lightDiffuseRed = 1.0f;
  g_moveSpeed = 50;
  g_slideSpeed = 5000;
  g_backRed = g_backGreen = g_backBlue = 0;
}

TEST_F(OptionsTest, BlankLineHidesTheRestAndMissingFileKeepsEverything) {
  g_slideSpeed = 5000;
  Read(Lines({"movespeed 70", "", "slidespeed 100"}));
  EXPECT_EQ(g_moveSpeed, 70);
  EXPECT_EQ(g_slideSpeed, 5000);
  g_moveSpeed = 50;

  std::filesystem::remove(folder_.Path("options.dat"));
  // Zero is a mark here: the test above shows that a read sets the effect to -1 or -16. Likewise a
  // page of 4 is no multiple of 3 rows, so a recomputed page size would show.
  g_transitionEffect = g_transitionGroup = 0;
  g_itemsPerPage = 4;
  g_libRows = 3;
  ReadOptions();
  EXPECT_EQ(g_transitionEffect, 0);
  EXPECT_EQ(g_transitionGroup, 0);
  EXPECT_EQ(g_itemsPerPage, 4);  // nothing derived without a file
  g_libRows = 2;
}

// A damaged value is dropped as a whole, neither cut nor repaired. That covers numbers that are
// not finite or do not fit a float, a text of 601 characters, and texts that are not valid UTF-8,
// such as a three-byte character with its last byte gone.
TEST_F(OptionsTest, DamagedValuesKeepTheirSettings) {
  std::string overlong = "lastpath /" + std::string(600, 'p');
  std::string text = Lines({"lastdir /good/folder", "diffusegreen nan", "diffuseblue inf", "specularred 1e300",
                            "lastimage /bad/\xb5\xc4.jpg", overlong.c_str(), "lastmodel /cut/\xe6\xa8"});
  text += "ambientred 0.5";  // truncated: the last line has no line end
  g_lightDiffuseGreen = 1.0f;
  g_lightDiffuseBlue = 1.0f;
  g_lightSpecularRed = 0.6f;
  Read(text);
  EXPECT_STREQ(g_lastDir, "/good/folder");
  EXPECT_FLOAT_EQ(g_lightDiffuseGreen, 1.0f);
  EXPECT_FLOAT_EQ(g_lightDiffuseBlue, 1.0f);
  EXPECT_FLOAT_EQ(g_lightSpecularRed, 0.6f);
  EXPECT_EQ(g_lastImage, nullptr);
  EXPECT_EQ(g_lastPath, nullptr);
  EXPECT_EQ(g_lastModel, nullptr);
  EXPECT_FLOAT_EQ(g_lightAmbientRed, 0.5f);
  g_lightAmbientRed = 1.0f;

  // Bytes of every value, including NULs and a file of noise: nothing breaks.
  std::string noise;
  // 7919 is odd, so its multiples run through all 256 byte values in every 256 steps, 16 times
  // over in this file.
  for (int i = 0; i < 4096; ++i) noise += char((i * 7919) % 256);
  Read(noise);
  // The length is given because a plain C string would end at the NUL, after 9 of the 15 bytes.
  Read(std::string("movespeed\0 12\r\n", 15));
  SUCCEED();
}

TEST_F(OptionsTest, WrittenFileIsReadBackTheSame) {
  Read(Lines({"movespeed 80", "cachetime 60000", "librows 3", "libcols 4", "diffusered 0.125000",
              "matemissiveblue 0.750000", "specularcolor -6710887", "hovercolor 16711935", "tooltip 0",
              "imageeffect 2", "lastpath /home/me/图片/", "lastfindtarget /srv/photos"}));
  WriteOptions();
  std::string first = folder_.Read("options.dat");
  EXPECT_EQ(first.find("movespeed 80\r\nslidespeed "), 0u);
  // Colours are written as signed numbers: 0xFF999999 goes out as -6710887.
  EXPECT_NE(first.find("\r\nspecularcolor -6710887\r\n"), std::string::npos);
  EXPECT_NE(first.find("\r\ndiffusered 0.125000\r\n"), std::string::npos);
  EXPECT_NE(first.find("\r\nlastpath /home/me/图片/\r\n"), std::string::npos);
  EXPECT_EQ(first.find("lastdir"), std::string::npos);  // a text without value is left out
  EXPECT_EQ(first.substr(first.size() - 2), "\r\n");
  size_t lines = 0;
  for (size_t at = first.find("\r\n"); at != std::string::npos; at = first.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 50u);  // 48 numeric settings and the two texts
  EXPECT_EQ(first.find('\n'), first.find("\r\n") + 1);

  // With the texts freed, the paths in the second file can only have come from reading the first.
  FreeOptionTexts();
  ReadOptions();
  WriteOptions();
  EXPECT_EQ(folder_.Read("options.dat"), first);
  g_moveSpeed = 50;
  g_cacheTime = 30000;
  g_libRows = g_libCols = 2;
  g_lightDiffuseRed = 1.0f;
  g_matEmissiveBlue = 0.0f;
  g_lightSpecularColour = 0xFF999999;
  g_hoverColour = 0xFF00FF00;
  g_showTooltips = true;
  g_imageEffect = 0;
}

TEST_F(OptionsTest, NothingWrittenBeforeReadingOrWhereTheFolderRefuses) {
  bool wasRead = g_optionsRead;
  g_optionsRead = false;
  folder_.Write("options.dat", "movespeed 77\r\n");
  WriteOptions();  // the defaults would replace the user's file
  EXPECT_EQ(folder_.Read("options.dat"), "movespeed 77\r\n");
  g_optionsRead = wasRead;

  ReadOptions();
  // A directory of this name keeps a file of the same name from being created. The old file must
  // then survive whole: a new one would go on with slidespeed after the first line.
  std::filesystem::create_directory(folder_.Path("options.dat.new"));
  WriteOptions();
  EXPECT_EQ(folder_.Read("options.dat"), "movespeed 77\r\n");
  g_moveSpeed = 50;
}

}  // namespace
