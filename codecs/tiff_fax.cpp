// TIFF CCITT decompression: modified Huffman, Group 3 1-D and 2-D, and Group 4 fax rows.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "codecs/tiff.h"

namespace {

// Turns CCITT-coded bits into packed 1-bit rows. TiffDecodeCcitt sets up one sTiffFaxState for a
// strip or tile and hands it to a row loop chosen by the compression. For each row the loop resets
// the state, reads codes into a list of run lengths that alternate white and black starting with
// white, makes the list add up to the row width, and only then paints it. The two-dimensional
// loops afterwards swap the list into place as the reference for the next row, so rows must be
// decoded in order. Codes are looked up in tables built once on first use.
struct sFaxCode {
  const char* bits;
  int value;
};

// ITU-T T.4 run-length codes.
const sFaxCode kWhiteTerminating[] = {
    {"00110101", 0},  {"000111", 1},    {"0111", 2},      {"1000", 3},      {"1011", 4},      {"1100", 5},
    {"1110", 6},      {"1111", 7},      {"10011", 8},     {"10100", 9},     {"00111", 10},    {"01000", 11},
    {"001000", 12},   {"000011", 13},   {"110100", 14},   {"110101", 15},   {"101010", 16},   {"101011", 17},
    {"0100111", 18},  {"0001100", 19},  {"0001000", 20},  {"0010111", 21},  {"0000011", 22},  {"0000100", 23},
    {"0101000", 24},  {"0101011", 25},  {"0010011", 26},  {"0100100", 27},  {"0011000", 28},  {"00000010", 29},
    {"00000011", 30}, {"00011010", 31}, {"00011011", 32}, {"00010010", 33}, {"00010011", 34}, {"00010100", 35},
    {"00010101", 36}, {"00010110", 37}, {"00010111", 38}, {"00101000", 39}, {"00101001", 40}, {"00101010", 41},
    {"00101011", 42}, {"00101100", 43}, {"00101101", 44}, {"00000100", 45}, {"00000101", 46}, {"00001010", 47},
    {"00001011", 48}, {"01010010", 49}, {"01010011", 50}, {"01010100", 51}, {"01010101", 52}, {"00100100", 53},
    {"00100101", 54}, {"01011000", 55}, {"01011001", 56}, {"01011010", 57}, {"01011011", 58}, {"01001010", 59},
    {"01001011", 60}, {"00110010", 61}, {"00110011", 62}, {"00110100", 63},
};
// A make-up code only adds a multiple of 64 to a run, and a terminating code must follow to close
// it. White 200 is "010111" (192) followed by "1011" (8), the two going into one run.
const sFaxCode kWhiteMakeUp[] = {
    {"11011", 64},      {"10010", 128},     {"010111", 192},    {"0110111", 256},   {"00110110", 320},
    {"00110111", 384},  {"01100100", 448},  {"01100101", 512},  {"01101000", 576},  {"01100111", 640},
    {"011001100", 704}, {"011001101", 768}, {"011010010", 832}, {"011010011", 896}, {"011010100", 960},
    {"011010101", 1024}, {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280},
    {"011011010", 1344}, {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600},
    {"011000", 1664},   {"010011011", 1728},
};
const sFaxCode kBlackTerminating[] = {
    {"0000110111", 0},   {"010", 1},          {"11", 2},           {"10", 3},           {"011", 4},
    {"0011", 5},         {"0010", 6},         {"00011", 7},        {"000101", 8},       {"000100", 9},
    {"0000100", 10},     {"0000101", 11},     {"0000111", 12},     {"00000100", 13},    {"00000111", 14},
    {"000011000", 15},   {"0000010111", 16},  {"0000011000", 17},  {"0000001000", 18},  {"00001100111", 19},
    {"00001101000", 20}, {"00001101100", 21}, {"00000110111", 22}, {"00000101000", 23}, {"00000010111", 24},
    {"00000011000", 25}, {"000011001010", 26}, {"000011001011", 27}, {"000011001100", 28}, {"000011001101", 29},
    {"000001101000", 30}, {"000001101001", 31}, {"000001101010", 32}, {"000001101011", 33}, {"000011010010", 34},
    {"000011010011", 35}, {"000011010100", 36}, {"000011010101", 37}, {"000011010110", 38}, {"000011010111", 39},
    {"000001101100", 40}, {"000001101101", 41}, {"000011011010", 42}, {"000011011011", 43}, {"000001010100", 44},
    {"000001010101", 45}, {"000001010110", 46}, {"000001010111", 47}, {"000001100100", 48}, {"000001100101", 49},
    {"000001010010", 50}, {"000001010011", 51}, {"000000100100", 52}, {"000000110111", 53}, {"000000111000", 54},
    {"000000100111", 55}, {"000000101000", 56}, {"000001011000", 57}, {"000001011001", 58}, {"000000101011", 59},
    {"000000101100", 60}, {"000001011010", 61}, {"000001100110", 62}, {"000001100111", 63},
};
const sFaxCode kBlackMakeUp[] = {
    {"0000001111", 64},     {"000011001000", 128},  {"000011001001", 192},  {"000001011011", 256},
    {"000000110011", 320},  {"000000110100", 384},  {"000000110101", 448},  {"0000001101100", 512},
    {"0000001101101", 576}, {"0000001001010", 640}, {"0000001001011", 704}, {"0000001001100", 768},
    {"0000001001101", 832}, {"0000001110010", 896}, {"0000001110011", 960}, {"0000001110100", 1024},
    {"0000001110101", 1088}, {"0000001110110", 1152}, {"0000001110111", 1216}, {"0000001010010", 1280},
    {"0000001010011", 1344}, {"0000001010100", 1408}, {"0000001010101", 1472}, {"0000001011010", 1536},
    {"0000001011011", 1600}, {"0000001100100", 1664}, {"0000001100101", 1728},
};
// Extended make-up codes, shared by both colours.
const sFaxCode kExtendedMakeUp[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};
const char kEol[] = "000000000001";

// kInvalid must stay zero: the tables are cleared with memset, so a bit pattern that no code fills
// reads as invalid. The same holds for kModeInvalid.
enum eFaxKind : uint8_t { kInvalid, kTerminating, kMakeUp, kEolCode };
enum eFaxMode : uint8_t {
  kModeInvalid, kModePass, kModeHorizontal, kModeVertical, kModeExtension, kModeEolPrefix
};

// One lookup result for a fixed-width bit pattern. The length says how many of the peeked bits
// belong to the code, so the caller drops just those and leaves the rest for the next code.
struct sFaxEntry {
  uint8_t length;
  uint8_t kind;
  int16_t value;  // run length, or the vertical offset for mode codes
};

// Each width is the length of the longest code in its table, so one peek is enough to decide any
// code. White is set by the 12-bit extended make-up and EOL codes, black by its 13-bit make-up
// codes. Adding a longer code would make the shift in Add negative.
constexpr int kWhiteBits = 12;
constexpr int kBlackBits = 13;
constexpr int kModeBits = 7;

struct sFaxTables {
  sFaxEntry white[1 << kWhiteBits];
  sFaxEntry black[1 << kBlackBits];
  sFaxEntry mode[1 << kModeBits];
  uint8_t reversed[256];
  uint8_t identity[256];

  // Fills every slot whose leading bits equal the code, whatever the bits after it. In the 7-bit
  // mode table "011" is code 3 with length 3, so it starts at 3 << 4 = 48 and covers 16 slots, 48
  // to 63. As the codes are prefix-free, these spans do not overlap.
  static void Add(sFaxEntry* table, int tableBits, const char* bits, uint8_t kind, int value) {
    int length = static_cast<int>(std::strlen(bits));
    uint32_t code = 0;
    for (int i = 0; i < length; ++i) code = (code << 1) | uint32_t(bits[i] - '0');
    uint32_t first = code << (tableBits - length);
    uint32_t span = 1u << (tableBits - length);
    for (uint32_t i = 0; i < span; ++i) {
      table[first + i] = sFaxEntry{uint8_t(length), kind, int16_t(value)};
    }
  }

  sFaxTables() {
    std::memset(this, 0, sizeof(*this));
    for (const auto& c : kWhiteTerminating) Add(white, kWhiteBits, c.bits, kTerminating, c.value);
    for (const auto& c : kWhiteMakeUp) Add(white, kWhiteBits, c.bits, kMakeUp, c.value);
    for (const auto& c : kBlackTerminating) Add(black, kBlackBits, c.bits, kTerminating, c.value);
    for (const auto& c : kBlackMakeUp) Add(black, kBlackBits, c.bits, kMakeUp, c.value);
    for (const auto& c : kExtendedMakeUp) {
      Add(white, kWhiteBits, c.bits, kMakeUp, c.value);
      Add(black, kBlackBits, c.bits, kMakeUp, c.value);
    }
    Add(white, kWhiteBits, kEol, kEolCode, 0);
    Add(black, kBlackBits, kEol, kEolCode, 0);
    Add(mode, kModeBits, "0001", kModePass, 0);
    Add(mode, kModeBits, "001", kModeHorizontal, 0);
    Add(mode, kModeBits, "1", kModeVertical, 0);
    Add(mode, kModeBits, "011", kModeVertical, 1);
    Add(mode, kModeBits, "000011", kModeVertical, 2);
    Add(mode, kModeBits, "0000011", kModeVertical, 3);
    Add(mode, kModeBits, "010", kModeVertical, -1);
    Add(mode, kModeBits, "000010", kModeVertical, -2);
    Add(mode, kModeBits, "0000010", kModeVertical, -3);
    Add(mode, kModeBits, "0000001", kModeExtension, 0);
    // Seven zeros match no mode but can begin an EOL, which is too long for this table. The row
    // reader therefore peeks 12 bits to confirm it.
    Add(mode, kModeBits, "0000000", kModeEolPrefix, 0);
    for (int i = 0; i < 256; ++i) {
      uint8_t r = 0;
      // Mirrors the bit order of a byte, so 0x13 (00010011) becomes 0xC8 (11001000). Peek
      // translates each source byte through this table or the identity one, so the code readers
      // only ever see the high bit first.
      for (int b = 0; b < 8; ++b) r = uint8_t(r | (((i >> b) & 1) << (7 - b)));
      reversed[i] = r;
      identity[i] = uint8_t(i);
    }
  }
};

// The tables live on the heap and are built by the first call. Initialisation of a local static is
// thread-safe in C++, and the contents are not changed afterwards, so decoders can share them.
const sFaxTables& Tables() {
  static const std::unique_ptr<sFaxTables> tables(new sFaxTables());
  return *tables;
}

// The next n bits (n <= 13), missing bits at the end of the source read as 0; false only when no bit is left.
bool Peek(sTiffFaxState* f, int n, uint32_t* value) {
  // Loads whole bytes only while fewer than n bits are held. With n at most 13 the accumulator
  // stays at 20 bits or less, far from overflowing its 64.
  while (f->bitCount < n && f->source < f->sourceEnd) {
    f->bits = (f->bits << 8) | f->byteTable[*f->source++];
    f->bitCount += 8;
  }
  if (f->bitCount == 0) return false;
  // With enough bits the top n are taken; otherwise the remaining ones are moved up and zeros fill
  // the low end. Three bits 101 peeked as seven give 1010000, so a short code at the very end of
  // the data is still recognised.
  if (f->bitCount >= n) *value = uint32_t(f->bits >> (f->bitCount - n)) & ((1u << n) - 1);
  else *value = uint32_t(f->bits << (n - f->bitCount)) & ((1u << n) - 1);
  return true;
}

// Dropping more bits than are held just empties the accumulator. This happens when a code matched
// partly on the zeros that Peek supplied past the end.
void Drop(sTiffFaxState* f, int n) {
  if (n >= f->bitCount) {
    f->bitCount = 0;
    f->bits = 0;
  } else {
    f->bitCount -= n;
    f->bits &= (uint64_t(1) << f->bitCount) - 1;
  }
}

// Bits taken from the source so far.
int64_t BitPosition(const sTiffFaxState* f) { return int64_t(f->source - f->sourceStart) * 8 - f->bitCount; }

// Runs beyond the checked capacity are only ever the few that complete a row.
void Append(sTiffFaxState* f, int64_t run) { f->runs[f->runCount++] = run; }

// Closes a run; false when the row holds as many runs as it has room for, which ends the row.
bool PushRun(sTiffFaxState* f, int64_t run) {
  // The check comes before the write, and the clamp keeps a damaged length from becoming negative
  // or wider than the row. The caller must treat false as the end of the row, since the run was
  // not stored.
  if (f->runCount >= f->runCapacity) return false;
  Append(f, std::clamp<int64_t>(run, 0, f->rowWidth));
  return true;
}

// Indexes outside the reference list give a run of 0, so the 2-D reader may step past its end
// without a check and b1 simply stays where it is.
int64_t RefAt(const sTiffFaxState* f, int64_t i) { return i >= 0 && i < f->refCount ? f->refRuns[i] : 0; }

// kInvalid leaves the unknown code unread, while kEnd means that not one bit is left. Row readers
// repair and keep a row after kInvalid, but report kEnd to their caller as a failure.
enum class eRun { kRun, kEol, kInvalid, kEnd };

// One run of the given colour: make-up codes grow the pending run and a0; the terminating value is returned.
eRun ReadRunCode(sTiffFaxState* f, bool white, int64_t* terminating) {
  const sFaxTables& t = Tables();
  const int tableBits = white ? kWhiteBits : kBlackBits;
  const sFaxEntry* table = white ? t.white : t.black;
  for (;;) {
    uint32_t v;
    if (!Peek(f, tableBits, &v)) return eRun::kEnd;
    const sFaxEntry& e = table[v];
    switch (e.kind) {
      case kTerminating:
        Drop(f, e.length);
        *terminating = e.value;
        return eRun::kRun;
      case kMakeUp:
        Drop(f, e.length);
        // Make-up lengths move a0 at once, so CloseRun later adds only the terminating length to
        // it. For a run of 1800, 1792 goes into pending and a0 here, then CloseRun stores 1792 + 8
        // and moves a0 by 8.
        f->pending += e.value;
        f->a0 += e.value;
        break;
      case kEolCode: Drop(f, e.length); return eRun::kEol;
      default: return eRun::kInvalid;
    }
  }
}

// Closes the pending run extended by length; false when the row is full.
bool CloseRun(sTiffFaxState* f, int64_t length) {
  if (!PushRun(f, f->pending + length)) return false;
  f->a0 += length;
  f->pending = 0;
  return true;
}

// Extends the open run to the right edge in its current colour. If the list is full the run stays
// pending, and TiffFaxFixRunTotal stores it later.
void RestOfRow(sTiffFaxState* f) {
  int64_t rest = f->a0 < f->rowWidth ? f->rowWidth - f->a0 : 0;
  f->pending += rest;
  f->a0 += rest;
  if (f->runCount < f->runCapacity) CloseRun(f, 0);
}

void StartRow(sTiffFaxState* f) {
  f->a0 = 0;
  f->pending = 0;
  f->runCount = 0;
}

void BringB1Forward(sTiffFaxState* f) {
  // Until a run is closed, b1 may lie at a0 = 0. A reference row that begins with black has b1 =
  // 0, and moving on here would skip that change and make a vertical code measure from the wrong
  // one.
  if (f->runCount == 0) return;
  // Reference runs are taken in pairs so that b1 stays on a change of the same colour direction. A
  // step of one run would land on the opposite change.
  while (f->b1 <= f->a0 && f->b1 < f->rowWidth && f->refIndex < f->refCount) {
    f->b1 += RefAt(f, f->refIndex) + RefAt(f, f->refIndex + 1);
    f->refIndex += 2;
  }
}

// The row just filled becomes the reference of the next.
void MakeReference(sTiffFaxState* f) {
  // The closing zero gives the reference list an entry after the last real run. Swapping the
  // pointers avoids a copy, and both buffers have the same capacity, so either can serve as the
  // list being written.
  Append(f, 0);
  std::swap(f->runs, f->refRuns);
  f->refCount = f->runCount;
  f->runCount = 0;
}

}  // namespace

// Expects runs that start with white, so odd indexes are black and are written as 1 bits over a
// cleared row. For black from 5 to 22, pixels 5 to 7 are set singly, byte 1 is filled whole, and
// pixels 16 to 21 are set singly. The cut at rowWidth keeps writes inside the row.
void TiffFaxFillRow(sTiffFaxState* f, uint8_t* row) {
  std::memset(row, 0, f->rowBytes);
  int64_t x = 0;
  for (uint32_t i = 0; i < f->runCount && x < f->rowWidth; ++i) {
    int64_t end = std::min(x + f->runs[i], f->rowWidth);
    if (i & 1) {
      for (int64_t p = x; p < end;) {
        if ((p & 7) == 0 && end - p >= 8) {
          int64_t bytes = (end - p) / 8;
          std::memset(row + p / 8, 0xFF, static_cast<size_t>(bytes));
          p += bytes * 8;
        } else {
          row[p / 8] = uint8_t(row[p / 8] | (0x80 >> (p & 7)));
          ++p;
        }
      }
    }
    x = end;
  }
}

bool TiffFaxSkipToEol(sTiffFaxState* f) {
  // A row reader that ran into an EOL has already consumed it and set this flag. Searching again
  // would skip the whole next row.
  if (f->eol) {
    f->eol = false;
    return true;
  }
  // Discards bits one at a time until 11 zeros in a row show up, the start of an EOL. Leftovers of
  // a damaged row are skipped this way.
  uint32_t v;
  for (;;) {
    if (!Peek(f, 11, &v)) return false;
    if (v == 0) break;
    Drop(f, 1);
  }
  // An EOL may be preceded by any number of fill zeros. They are dropped a byte at a time here,
  // then bit by bit below up to and including the closing 1.
  for (;;) {
    if (!Peek(f, 8, &v)) return false;
    if (v != 0) break;
    Drop(f, 8);
  }
  for (;;) {
    if (!Peek(f, 1, &v)) return false;
    Drop(f, 1);
    if (v == 1) break;
  }
  f->eol = false;
  return true;
}

// Makes the runs add up to exactly rowWidth, whatever state the row ended in. For width 100, runs
// 40, 30, 50 lose the 50 and gain a white 30. An empty list becomes one white run of the full
// width.
void TiffFaxFixRunTotal(sTiffFaxState* f) {
  if (f->pending != 0) {
    Append(f, std::clamp<int64_t>(f->pending, 0, f->rowWidth));
    f->pending = 0;
  }
  int64_t total = 0;
  for (uint32_t i = 0; i < f->runCount; ++i) total += f->runs[i];
  if (total == f->rowWidth) return;
  while (total > f->rowWidth && f->runCount > 0) total -= f->runs[--f->runCount];
  if (total < f->rowWidth) {
    // With an odd count the next run would be black, so an empty black run goes in first and the
    // remainder comes out white: 40 alone at width 100 becomes 40, 0, 60.
    if (f->runCount & 1) Append(f, 0);
    Append(f, f->rowWidth - total);
  } else if (total > f->rowWidth) {
    Append(f, f->rowWidth);
    Append(f, 0);
  }
}

// Reads white and black runs in turn until a0 reaches the row width, an EOL or an invalid code
// appears, or the list is full. In each case the row is completed; false is returned only when the
// data ran out.
bool TiffFaxReadRow1D(sTiffFaxState* f) {
  for (bool white = true;; white = !white) {
    int64_t run = 0;
    eRun got = ReadRunCode(f, white, &run);
    if (got == eRun::kEnd) {
      TiffFaxFixRunTotal(f);
      return false;
    }
    if (got == eRun::kEol) f->eol = true;
    if (got != eRun::kRun || !CloseRun(f, run)) break;
    // An empty white run followed by an empty black one changes nothing in the picture. Removing
    // both keeps the colour order and frees their room in the list.
    if (!white && f->runCount >= 2 && f->runs[f->runCount - 1] == 0 && f->runs[f->runCount - 2] == 0) {
      f->runCount -= 2;
    }
    if (f->a0 >= f->rowWidth) break;
  }
  TiffFaxFixRunTotal(f);
  return true;
}

// Builds the row from changes relative to the reference row. a0 is the position reached in this
// row, b1 the reference change that the next mode code is measured from, and the parity of
// runCount gives the current colour. StartRow must have been called first.
bool TiffFaxReadRow2D(sTiffFaxState* f) {
  const sFaxTables& t = Tables();
  f->b1 = RefAt(f, 0);
  f->refIndex = 1;
  bool rowDone = false;
  while (f->a0 < f->rowWidth && !rowDone) {
    uint32_t v;
    if (!Peek(f, kModeBits, &v)) {
      TiffFaxFixRunTotal(f);
      return false;
    }
    const sFaxEntry& e = t.mode[v];
    switch (e.kind) {
      case kModePass: {
        Drop(f, e.length);
        BringB1Forward(f);
        // Pass mode skips over a reference run without changing colour, so the distance goes into
        // pending and no run is closed. With reference runs 10, 5, 20 at the row start, b2 is 15,
        // so pending and a0 become 15 and b1 moves to 35.
        int64_t b2 = f->b1 + RefAt(f, f->refIndex++);
        if (b2 < f->a0) {
          rowDone = true;
          break;
        }
        f->pending += b2 - f->a0;
        f->a0 = b2;
        f->b1 = b2 + RefAt(f, f->refIndex++);
        break;
      }
      case kModeHorizontal: {
        Drop(f, e.length);
        // An even number of closed runs means the next one is white. The two runs of horizontal
        // mode begin with that colour, and since two are added the colour is the same afterwards.
        bool white = (f->runCount & 1) == 0;
        for (int k = 0; k < 2 && !rowDone; ++k, white = !white) {
          int64_t run = 0;
          eRun got = ReadRunCode(f, white, &run);
          if (got == eRun::kEnd) {
            TiffFaxFixRunTotal(f);
            return false;
          }
          if (got == eRun::kEol) {
            f->eol = true;
            RestOfRow(f);
          }
          if (got != eRun::kRun || !CloseRun(f, run)) rowDone = true;
        }
        if (!rowDone) BringB1Forward(f);
        break;
      }
      case kModeVertical: {
        Drop(f, e.length);
        BringB1Forward(f);
        int64_t end = f->b1 + e.value;
        // A change may not lie before the last one: such a run would run backwards.
        if (end < f->a0 || !CloseRun(f, end - f->a0)) {
          rowDone = true;
          break;
        }
        if (e.value >= 0) {
          // The colour has just changed, so b1 moves on by one reference run to the next change of
          // the opposite direction.
          f->b1 += RefAt(f, f->refIndex++);
        } else {
          if (f->refIndex <= 0) {
            rowDone = true;
            break;
          }
          // After a left offset a0 lies before the old b1, so an earlier change may now be the
          // right one. With reference runs of 10, b1 = 20 and offset -1, a0 becomes 19 and b1
          // returns to 10; BringB1Forward then adds two runs and reaches 30.
          f->b1 -= RefAt(f, --f->refIndex);
        }
        break;
      }
      // Extension data is not decoded: the code is dropped and the rest of the row takes the
      // colour of the open run.
      case kModeExtension:
        Drop(f, e.length);
        RestOfRow(f);
        rowDone = true;
        break;
      case kModeEolPrefix: {
        uint32_t eol;
        // Only a complete EOL is consumed and recorded. Other bits stay unread, which lets the
        // Group 4 loop notice a row that made no progress.
        if (Peek(f, 12, &eol) && eol == 1) {
          Drop(f, 12);
          RestOfRow(f);
          f->eol = true;
        }
        rowDone = true;
        break;
      }
      default: rowDone = true; break;
    }
  }
  // True only when the row stopped early with a run still open, because a0 at the full width rules
  // it out. A following 1 bit is the vertical code with offset 0 and is consumed as the end of
  // that run.
  if (f->pending != 0 && f->pending + f->a0 < f->rowWidth) {
    uint32_t bit;
    if (!Peek(f, 1, &bit)) {
      TiffFaxFixRunTotal(f);
      return false;
    }
    if (bit == 1) Drop(f, 1);
  }
  TiffFaxFixRunTotal(f);
  return true;
}

// Only whole rows are written; a remainder of wanted smaller than rowBytes is left alone. When the
// data ends, the current row is completed and painted, and the rows after it are not touched.
bool TiffFaxRows1D(sTiffFaxState* f, uint8_t* output, size_t wanted) {
  const size_t rows = wanted / f->rowBytes;
  for (size_t row = 0; row < rows; ++row, output += f->rowBytes) {
    StartRow(f);
    const int64_t start = BitPosition(f);
    if (!f->modifiedHuffman && !TiffFaxSkipToEol(f)) {
      TiffFaxFixRunTotal(f);
      TiffFaxFillRow(f, output);
      return false;
    }
    bool more = TiffFaxReadRow1D(f);
    TiffFaxFillRow(f, output);
    if (!more) return false;
    // Without EOLs to search for, a row that took no bit at all stands on an invalid code that every row
    // after it would meet again; with EOLs the next row resumes at the next one.
    if (f->modifiedHuffman && BitPosition(f) == start) return false;
    // Modified Huffman rows carry no EOL and begin on a byte boundary.
    if (f->modifiedHuffman) Drop(f, f->bitCount & 7);
  }
  return true;
}

// Each EOL is followed by a tag bit: 1 announces a one-dimensional row, 0 one coded against the
// row before. Both kinds become the reference afterwards, because the next tag may ask for it.
bool TiffFaxRowsTagged(sTiffFaxState* f, uint8_t* output, size_t wanted) {
  const size_t rows = wanted / f->rowBytes;
  for (size_t row = 0; row < rows; ++row, output += f->rowBytes) {
    StartRow(f);
    uint32_t tag = 0;
    if (!TiffFaxSkipToEol(f) || !Peek(f, 1, &tag)) {
      TiffFaxFixRunTotal(f);
      TiffFaxFillRow(f, output);
      return false;
    }
    Drop(f, 1);
    bool more = tag ? TiffFaxReadRow1D(f) : TiffFaxReadRow2D(f);
    TiffFaxFillRow(f, output);
    if (!more) return false;
    MakeReference(f);
  }
  return true;
}

bool TiffFaxRowsG4(sTiffFaxState* f, uint8_t* output, size_t wanted) {
  const size_t rows = wanted / f->rowBytes;
  for (size_t row = 0; row < rows; ++row, output += f->rowBytes) {
    StartRow(f);
    // Group 4 rows do not go through TiffFaxSkipToEol, which would clear the flag, so it is reset
    // here. After the row it then shows an EOL met in this row.
    f->eol = false;
    const int64_t start = BitPosition(f);
    bool more = TiffFaxReadRow2D(f);
    if (!more || f->eol || BitPosition(f) == start) {
      // The end-of-block mark: the first EOL is read, the rest is skipped.
      Drop(f, 13);
      TiffFaxFillRow(f, output);
      // Data that ends after at least one decoded row counts as success, with the later rows left
      // unwritten. Stopping on the very first row is a failure.
      return row > 0;
    }
    TiffFaxFillRow(f, output);
    MakeReference(f);
  }
  return true;
}

bool TiffDecodeCcitt(sTiffImage* image, uint8_t* output, const uint8_t* source, size_t wanted,
                     size_t sourceBytes) {
  if (image->bitsPerSample != 1 || !output || !source) return false;
  const bool twoD = (image->faxOptions & 1) || image->compression == 4;
  sTiffFaxState f{};
  f.rowBytes = static_cast<uint32_t>(image->tiled ? TiffTileRowSize(image) : TiffScanlineSize(image));
  f.rowWidth = image->tiled ? image->tileWidth : image->width;
  if (f.rowBytes == 0 || f.rowWidth == 0) return false;
  // Every run costs at least one bit of data, so no row holds more runs than the strip has bits.
  uint64_t capacity = ((uint64_t(f.rowWidth) + 31) / 32 * 32) * (twoD ? 2 : 1);
  // The limit by data size keeps a huge width from forcing a huge allocation. A two-dimensional
  // row 1728 wide could ask for 3456 runs, but with 100 bytes of data the capacity is 832.
  capacity = std::min<uint64_t>(capacity, uint64_t(sourceBytes) * 8 + 32);
  // Append does not check for room. On a full list a row can still gain the pending run, an empty
  // black run, the white remainder and the closing zero of the reference, four in all, which fit
  // in this slack.
  constexpr uint32_t kSlack = 8;
  f.runCapacity = static_cast<uint32_t>(capacity);
  std::unique_ptr<int64_t[]> runs(new (std::nothrow) int64_t[capacity + kSlack]);
  std::unique_ptr<int64_t[]> refRuns(new (std::nothrow) int64_t[capacity + kSlack]);
  if (!runs || !refRuns) return false;
  f.runs = runs.get();
  f.refRuns = refRuns.get();
  // The first row is coded against an imaginary white row: one white run of full width, which puts
  // b1 at the right edge.
  f.refRuns[0] = f.rowWidth;
  f.refRuns[1] = 0;
  f.refCount = 2;
  f.source = source;
  f.sourceStart = source;
  f.sourceEnd = source + sourceBytes;
  f.byteTable = image->fillOrder == 2 ? Tables().reversed : Tables().identity;
  f.modifiedHuffman = image->compression == 2;
  bool result;
  if (image->compression == 4) result = TiffFaxRowsG4(&f, output, wanted);
  else if (twoD) result = TiffFaxRowsTagged(&f, output, wanted);
  else result = TiffFaxRows1D(&f, output, wanted);
  return result;
}
