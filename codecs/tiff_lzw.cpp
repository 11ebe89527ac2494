// TIFF LZW decompression: each code's string is copied from where the output already holds it.
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "codecs/tiff.h"

namespace {

constexpr uint32_t kClear = 256, kEnd = 257, kFirstFree = 258, kTableSize = 4096, kStackSize = 8192;

struct sLzwTables {
  uint32_t prefix[kTableSize];
  uint8_t suffix[kTableSize];
  uint8_t stack[kStackSize];
  // Where each code's string was last written in the output, and its length (0: not known, walk the chain).
  const uint8_t* start[kTableSize];
  uint16_t length[kTableSize];
};

// Eight bytes as one number, first byte highest or lowest.
uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
uint64_t Load64Big(const uint8_t* p) {
  return std::endian::native == std::endian::big ? Load64(p) : __builtin_bswap64(Load64(p));
}
uint64_t Load64Little(const uint8_t* p) {
  return std::endian::native == std::endian::little ? Load64(p) : __builtin_bswap64(Load64(p));
}

// Codes from the most significant bit of each byte first, or from the least (the old order). The
// accumulator keeps up to eight bytes ahead; bits loaded past the count are the next bytes' own, so a
// later refill ORs the same values over them.
template <bool kOldOrder>
class cLzwBits {
 public:
  cLzwBits(const uint8_t* source, size_t size) : source_(source), size_(size) {}

  // The next code of width bits, or -1 when the source has no whole code left.
  int Read(int width) {
    if (count_ < width) {
      Refill();
      if (count_ < width) return -1;
    }
    count_ -= width;
    if constexpr (kOldOrder) {
      int code = static_cast<int>(acc_ & ((1u << width) - 1));
      acc_ >>= width;
      return code;
    } else {
      int code = static_cast<int>(acc_ >> (64 - width));
      acc_ <<= width;
      return code;
    }
  }

 private:
  void Refill() {
    if (size_ - in_ >= 8) {
      const int take = (63 - count_) >> 3;
      if constexpr (kOldOrder) acc_ |= Load64Little(source_ + in_) << count_;
      else acc_ |= Load64Big(source_ + in_) >> count_;
      in_ += size_t(take);
      count_ += take * 8;
      return;
    }
    while (count_ <= 56 && in_ < size_) {
      if constexpr (kOldOrder) acc_ |= uint64_t(source_[in_++]) << count_;
      else acc_ |= uint64_t(source_[in_++]) << (56 - count_);
      count_ += 8;
    }
  }

  const uint8_t* source_;
  size_t size_;
  size_t in_ = 0;
  uint64_t acc_ = 0;
  int count_ = 0;
};

template <size_t N>
void Move(uint8_t* to, const uint8_t* from) {
  uint8_t chunk[N];
  std::memcpy(chunk, from, N);
  std::memcpy(to, chunk, N);
}

// Copies a string that ends at or before the place it goes to, without a library call for the short
// strings LZW mostly has and without writing a byte past n.
void CopyString(uint8_t* to, const uint8_t* from, size_t n) {
  if (n >= 16) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) Move<16>(to + i, from + i);
    if (i < n) Move<16>(to + n - 16, from + n - 16);
  } else if (n >= 8) {
    Move<8>(to, from);
    Move<8>(to + n - 8, from + n - 8);
  } else if (n >= 4) {
    Move<4>(to, from);
    Move<4>(to + n - 4, from + n - 4);
  } else {
    to[0] = from[0];
    if (n > 1) to[1] = from[1];
    if (n > 2) to[2] = from[2];
  }
}

// The strings of the single-byte codes, with room for a whole chunk to be read from the last one.
struct sLiterals {
  uint8_t bytes[256 + 16];
  constexpr sLiterals() : bytes() {
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
  }
};
constexpr sLiterals kLiterals;

// Returns one past the highest table entry it wrote.
template <bool kOldOrder>
uint32_t DecodeLzw(sLzwTables& t, uint8_t* output, const uint8_t* source, size_t wanted, size_t sourceBytes) {
  // The old order widens codes one entry later.
  constexpr uint32_t kWiden = kOldOrder ? 1 : 0;
  cLzwBits<kOldOrder> bits(source, sourceBytes);
  uint8_t* out = output;
  uint8_t* const end = output + wanted;
  uint32_t next = kFirstFree, previous = 0, firstChar = 0;
  uint32_t used = kFirstFree;
  int width = 9;
  uint32_t widenAt = 511 + kWiden;
  uint8_t* previousStart = output;
  uint32_t previousLength = 0;  // 0 when the previous string's place in the output is not known
  // Codes below it may take the quick path: 0 until the first code after a clear, then the next free code.
  uint32_t limit = 0;
  auto addEntry = [&](bool known) {
    if (next >= kTableSize) return;
    t.prefix[next] = previous;
    t.suffix[next] = static_cast<uint8_t>(firstChar);
    // The new string is the previous one followed by this one's first byte, so it stands written there.
    t.start[next] = previousStart;
    t.length[next] = known ? uint16_t(previousLength + (previousLength != 0)) : 0;
    limit = ++next;
    if (next == widenAt && width < 12) {
      ++width;
      widenAt = (1u << width) - 1 + kWiden;
    }
  };
  while (out < end) {
    const int code = bits.Read(width);
    if (code < 0) break;
    const uint32_t incoming = static_cast<uint32_t>(code);
    const size_t room = size_t(end - out);
    // Most codes name a string already in the output (or a single byte) and far enough from the end to
    // be copied in whole chunks; the chunks' excess is overwritten by the strings that follow.
    const uint32_t length = t.length[incoming];
    if (incoming < limit && length != 0 && room >= length + 16) {
      const uint8_t* from = t.start[incoming];
      firstChar = from[0];
      for (uint32_t i = 0; i < length; i += 16) Move<16>(out + i, from + i);
      addEntry(true);
      previousStart = out;
      previousLength = length;
      previous = incoming;
      out += length;
      continue;
    }
    if (incoming == kEnd) break;
    if (incoming == kClear) {
      if (next > used) used = next;
      next = kFirstFree;
      width = 9;
      widenAt = 511 + kWiden;
      limit = 0;
      continue;
    }
    if (limit == 0) {
      // The first code after a clear stands for itself.
      limit = next;
      previousStart = out;
      previousLength = incoming < 256 ? 1 : 0;
      *out++ = static_cast<uint8_t>(incoming);
      firstChar = previous = incoming;
      continue;
    }
    uint8_t* const here = out;
    bool known = true;
    if (incoming < next && t.length[incoming] != 0) {
      // A string seen before, near the end of the output.
      const size_t n = t.length[incoming] < room ? t.length[incoming] : room;
      firstChar = t.start[incoming][0];
      CopyString(out, t.start[incoming], n);
      out += n;
    } else if (incoming == next && previousLength != 0) {
      // The string being defined: the previous one and its own first byte.
      const size_t n = previousLength < room ? previousLength : room;
      firstChar = previousStart[0];
      CopyString(out, previousStart, n);
      out += n;
      if (out < end) *out++ = static_cast<uint8_t>(firstChar);
    } else {
      // Anything else walks the chain through a bounded stack.
      known = false;
      uint32_t walk = incoming;
      uint32_t depth = 0;
      if (walk >= next) {
        t.stack[depth++] = static_cast<uint8_t>(firstChar);
        walk = previous;
      }
      bool broken = false;
      while (walk >= 256) {
        if (depth >= kStackSize || walk >= kTableSize) {
          broken = true;
          break;
        }
        t.stack[depth++] = t.suffix[walk];
        const uint32_t up = t.prefix[walk];
        if (up == walk) break;
        walk = up;
      }
      if (broken || depth >= kStackSize) break;
      firstChar = t.suffix[walk];
      t.stack[depth++] = static_cast<uint8_t>(firstChar);
      while (depth > 0 && out < end) *out++ = t.stack[--depth];
    }
    addEntry(known);
    previousStart = here;
    previousLength = known ? t.length[incoming] : 0;
    previous = incoming;
  }
  // Where the data runs out the rest of the output is 0, which also covers any chunk excess past it.
  if (out < end) std::memset(out, 0, size_t(end - out));
  return next > used ? next : used;
}

// The tables of the calling thread, kept from strip to strip so that a picture of many small strips does not
// set up 4096 entries for each. The single-byte codes' entries never change; every call starts with the
// others as they first were and puts back those it wrote (a place is only read for a known length).
sLzwTables* LzwTables() {
  thread_local std::unique_ptr<sLzwTables> tables;
  if (!tables) {
    tables.reset(new (std::nothrow) sLzwTables);
    if (!tables) return nullptr;
    sLzwTables& t = *tables;
    for (uint32_t i = 0; i < kTableSize; ++i) {
      t.prefix[i] = 0;
      t.suffix[i] = static_cast<uint8_t>(i < 256 ? i : 0);
      t.start[i] = i < 256 ? kLiterals.bytes + i : nullptr;
      t.length[i] = i < 256 ? 1 : 0;
    }
  }
  return tables.get();
}

}  // namespace

bool TiffDecodeLzw(uint8_t* output, const uint8_t* source, size_t wanted, size_t sourceBytes) {
  if (!output || wanted == 0) return false;
  sLzwTables* tables = source ? LzwTables() : nullptr;
  if (!tables) {
    // Nothing decoded: the output is all zeros, as where data runs out.
    std::memset(output, 0, wanted);
    return false;
  }
  sLzwTables& t = *tables;
  const bool oldOrder = sourceBytes >= 2 && source[0] == 0 && (source[1] & 1);
  const uint32_t used = oldOrder ? DecodeLzw<true>(t, output, source, wanted, sourceBytes)
                                 : DecodeLzw<false>(t, output, source, wanted, sourceBytes);
  if (used > kFirstFree) {
    const size_t n = used - kFirstFree;
    std::memset(t.prefix + kFirstFree, 0, n * sizeof(t.prefix[0]));
    std::memset(t.suffix + kFirstFree, 0, n);
    std::memset(t.length + kFirstFree, 0, n * sizeof(t.length[0]));
  }
  return true;
}
