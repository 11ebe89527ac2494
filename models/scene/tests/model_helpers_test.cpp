// The loaders' shared readers: line trimming, number scanning, vector helpers, the checked cursor and the
// text tokenizer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "models/scene/byte_reader.h"
#include "models/scene/model_helpers.h"
#include "models/scene/text_reader.h"
#include "tools/fixture_file.h"

namespace {

// Copies by the string's length, so no terminator is added and a zero byte inside the text would
// be kept.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

// Each line is fetched with fgets and then handed to ReadTrimmedLine together with the file, since
// the rest of an overlong line still has to be read from there.
TEST(ModelHelpers, ReadTrimmedLineTrimsAndDropsOverlongRests) {
  tools::FixtureDir dir;
  const std::string longLine(600, 'a');
  const std::string path =
      dir.Write("lines.txt", Bytes("  \t facet normal 1 2 3  \r\n" + longLine + "\nnext\n \xC4\xE3\xBA\xC3\n   \n" +
                                   std::string(511, 'b') + "\nlast"));
  FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  char line[512];
  // A null entry stands for a line that filled the buffer. Of the 600 characters 511 are kept and
  // the other 89 are dropped. The line of exactly 511 fits, but its newline does not; if that
  // stayed in the file, an empty line would turn up before "last".
  const char* expected[] = {"facet normal 1 2 3", nullptr, "next", "\xC4\xE3\xBA\xC3", "", nullptr, "last"};
  for (const char* want : expected) {
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    EXPECT_EQ(ReadTrimmedLine(line, file), line);
    if (want) {
      EXPECT_STREQ(line, want);
    } else {
      EXPECT_EQ(std::strlen(line), 511u);
    }
  }
  EXPECT_EQ(std::fgets(line, sizeof line, file), nullptr);
  std::fclose(file);
}

TEST(ModelHelpers, Scanners) {
  const char text[] = "  1.5e2 word";
  float value = 0;
  const char* after = ReadFloat(text, &value);
  EXPECT_EQ(value, 150.0f);
  // The blanks after the number are consumed too, so calls can be chained without skipping blanks
  // in between.
  EXPECT_STREQ(after, "word");
  // Text that is no plain number is still passed over as a whole token, so one bad value does not
  // hold up the ones after it.
  EXPECT_STREQ(ReadFloat("nan? 7", &value), "7");
  EXPECT_EQ(SkipToken("abc\xC4\xE3 x"), std::string("\xC4\xE3 x"));  // high bytes stop the skip
  // Control characters such as 0x01 count as blanks, not just spaces and tabs.
  EXPECT_STREQ(SkipBlanks(" \t\x01z"), "z");
  float four[4];
  EXPECT_STREQ(ReadFloats4("1 2 3 4 5", four), "5");
  EXPECT_EQ(four[3], 4.0f);
  float sixteen[16];
  EXPECT_STREQ(ReadFloats16("0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", sixteen), "");
  EXPECT_EQ(sixteen[15], 15.0f);
  // Filled with 9 so that a value that was never written can be told from one read as 0.
  float missing[4] = {9, 9, 9, 9};
  ReadFloats4("1", missing);
  EXPECT_EQ(missing[1], 0.0f);  // an empty rest reads as 0
}

TEST(ModelHelpers, VectorAndMatrixHelpers) {
  sVector3 v{2, 4, 6};
  // A divisor this close to 0 leaves the vector as it was instead of blowing it up; the division
  // by 2 below does take effect.
  DivideVector3(&v, 0.000001f);
  EXPECT_EQ(v.x, 2.0f);
  DivideVector3(&v, 2);
  EXPECT_EQ(v.y, 2.0f);
  // The NaN is in the first argument and wins over the 3 in both results.
  const sVector3 a{1, NAN, 5}, b{0, 3, 5};
  sVector3 lo, hi;
  MinVector3(&a, &b, &lo);
  MaxVector3(&a, &b, &hi);
  EXPECT_EQ(lo.x, 0.0f);
  EXPECT_TRUE(std::isnan(lo.y));
  EXPECT_TRUE(std::isnan(hi.y));
  EXPECT_EQ(hi.x, 1.0f);
  sVector3 inPlace{FLT_MAX, FLT_MAX, FLT_MAX};
  // The output may be one of the inputs, which is how a running minimum is kept.
  MinVector3(&inPlace, &b, &inPlace);
  EXPECT_EQ(inPlace.y, 3.0f);

  sMatrix m;
  SetMatrix(&m, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  EXPECT_TRUE(IsIdentityMatrix(&m));
  // Minus zero equals zero as a number but has another bit pattern, so the identity check is
  // stricter than comparing values.
  m.m[2][1] = -0.0f;
  EXPECT_FALSE(IsIdentityMatrix(&m));
  SetMatrix(&m, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // The arguments fill the matrix row by row: the seventh lands at row 1, column 2.
  EXPECT_EQ(m.m[1][2], 7.0f);
  EXPECT_EQ(m.m[3][0], 13.0f);
}

TEST(ByteReader, ReadsWithinBoundsAndFailsStickily) {
  const uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 'A', 'B', 0, 0xFF, 0x10, 0x20};
  cByteReader r(data, sizeof data);
  EXPECT_EQ(r.Read<uint16_t>(), 0x0201);
  EXPECT_EQ(r.ReadBigEndian<uint16_t>(), 0x0304);
  const char* text = nullptr;
  size_t length = 0;
  ASSERT_TRUE(r.ReadCString(&text, &length));
  EXPECT_EQ(std::string(text, length), "AB");
  // Seven of the ten bytes are used up by now, two numbers and "AB" with its terminator, so the
  // part gets three and the outer reader is left at its end.
  cByteReader chunk = r.Sub(100);  // cut to what remains
  EXPECT_EQ(chunk.Size(), 3u);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(chunk.Read<uint8_t>(), 0xFF);
  uint32_t wide = 7;
  // A failed read leaves both the target and the position alone and sets the failed flag. The flag
  // does not block the cursor: Skip(2) below still succeeds, as two bytes remain.
  EXPECT_FALSE(chunk.Read(&wide));
  EXPECT_EQ(wide, 7u);
  EXPECT_TRUE(chunk.Failed());
  EXPECT_EQ(chunk.Position(), 1u);
  EXPECT_FALSE(chunk.Skip(3));
  EXPECT_TRUE(chunk.Skip(2));
  EXPECT_FALSE(chunk.ReadCString(&text, &length));

  cByteReader aligned(data, sizeof data);
  aligned.Skip(5);
  // Position 5 is rounded up to 8. The next multiple of 16 would lie past the ten bytes, so there
  // the cursor stops at the end.
  aligned.Align(4);
  EXPECT_EQ(aligned.Position(), 8u);
  aligned.Align(16);
  EXPECT_EQ(aligned.Position(), sizeof data);
  EXPECT_FALSE(aligned.Seek(11));
  EXPECT_TRUE(aligned.Seek(0));
  EXPECT_TRUE(aligned.StartsWith("\x01\x02", 2));
}

TEST(ByteReader, ReadsWholeFiles) {
  tools::FixtureDir dir;
  sFileBytes bytes;
  ASSERT_TRUE(ReadFileBytes(dir.Write("f.bin", {1, 2, 3}).c_str(), &bytes));
  EXPECT_EQ(bytes.size, 3u);
  EXPECT_EQ(bytes.data[2], 3);
  ASSERT_TRUE(ReadFileBytes(dir.Write("empty.bin", {}).c_str(), &bytes));
  // An empty file is a success with size 0, unlike a missing one. The same object is reused, so
  // the earlier size of 3 must be replaced.
  EXPECT_EQ(bytes.size, 0u);
  EXPECT_FALSE(ReadFileBytes(dir.Path("missing.bin").c_str(), &bytes));
}

TEST(TextReader, LinesTokensAndNumbers) {
  cTextReader text(std::string_view("v 1.5 -2 +3e1\r\n\n f 1/2 x \xC4\xE3\nlast"));
  std::string_view line;
  ASSERT_TRUE(text.NextLine(&line));
  // A second reader over the one line keeps number scanning from running on into the next line.
  cTextReader words(line);
  EXPECT_TRUE(words.SkipWord("v"));
  // A word that does not match is not consumed; the next read still finds 1.5.
  EXPECT_FALSE(words.SkipWord("w"));
  float x, y, z;
  EXPECT_TRUE(words.ReadFloat(&x));
  EXPECT_TRUE(words.ReadFloat(&y));
  EXPECT_TRUE(words.ReadFloat(&z));
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(y, -2.0f);
  EXPECT_EQ(z, 30.0f);
  EXPECT_FALSE(words.ReadFloat(&x));
  ASSERT_TRUE(text.NextLine(&line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(text.NextLine(&line));
  EXPECT_EQ(TrimBlanks(line), "f 1/2 x \xC4\xE3");
  cTextReader face(line);
  std::string_view token;
  int64_t n;
  EXPECT_TRUE(face.NextToken(&token));
  // The failed read has still consumed the token: the two calls below return "x" and then the two
  // high bytes.
  EXPECT_FALSE(face.ReadInt(&n));  // "1/2" is not a number as a whole
  EXPECT_TRUE(face.NextToken(&token));
  EXPECT_TRUE(face.NextToken(&token));
  EXPECT_EQ(token, "\xC4\xE3");
  EXPECT_FALSE(face.NextToken(&token));
  ASSERT_TRUE(text.NextLine(&line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(text.NextLine(&line));
}
