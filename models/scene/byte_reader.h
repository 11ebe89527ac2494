// The checked cursor every binary model loader reads through: reads that would pass the end fail and set a
// sticky flag instead, and a chunk gets a sub-cursor that cannot run past its parent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

class cByteReader {
 public:
  cByteReader() = default;
  cByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

  size_t Size() const { return size_; }
  size_t Position() const { return position_; }
  size_t Remaining() const { return size_ - position_; }
  bool AtEnd() const { return position_ >= size_; }
  // Set by the first read or skip that did not fit; the position then stays where it was.
  bool Failed() const { return failed_; }
  const uint8_t* Data() const { return data_; }
  const uint8_t* Current() const { return data_ + position_; }

  // Little-endian integers and floats.
  template <typename T>
  bool Read(T* value) {
    static_assert(std::is_arithmetic_v<T>);
    if (!Fits(sizeof(T))) return false;
    std::memcpy(value, data_ + position_, sizeof(T));
    position_ += sizeof(T);
    return true;
  }
  // The value, or 0 when it does not fit.
  template <typename T>
  T Read() {
    T value{};
    Read(&value);
    return value;
  }
  template <typename T>
  bool ReadBigEndian(T* value) {
    static_assert(std::is_arithmetic_v<T>);
    if (!Fits(sizeof(T))) return false;
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = data_[position_ + sizeof(T) - 1 - i];
    std::memcpy(value, bytes, sizeof(T));
    position_ += sizeof(T);
    return true;
  }
  template <typename T>
  T ReadBigEndian() {
    T value{};
    ReadBigEndian(&value);
    return value;
  }

  bool ReadBytes(void* out, size_t count) {
    if (!Fits(count)) return false;
    if (count) std::memcpy(out, data_ + position_, count);
    position_ += count;
    return true;
  }
  bool Skip(size_t count) {
    if (!Fits(count)) return false;
    position_ += count;
    return true;
  }
  // To an absolute position within the data.
  bool Seek(size_t position) {
    if (position > size_) return Fail();
    position_ = position;
    return true;
  }
  // Up to the next multiple of alignment (counted from the start of the data), or to the end.
  void Align(size_t alignment) {
    if (alignment < 2) return;
    const size_t rest = position_ % alignment;
    if (rest) position_ = Remaining() > alignment - rest ? position_ + alignment - rest : size_;
  }
  // Whether the next bytes are exactly text (no bytes are consumed).
  bool StartsWith(const char* text, size_t length) const {
    return length <= Remaining() && std::memcmp(data_ + position_, text, length) == 0;
  }
  // A zero-terminated string inside the data: text points at it, length excludes the zero, and the cursor
  // moves past the zero. Fails when no zero byte is left.
  bool ReadCString(const char** text, size_t* length) {
    const void* zero = AtEnd() ? nullptr : std::memchr(data_ + position_, 0, Remaining());
    if (!zero) return Fail();
    *text = reinterpret_cast<const char*>(data_ + position_);
    *length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - (data_ + position_));
    position_ += *length + 1;
    return true;
  }
  // A cursor over the next count bytes, cut to what remains; this cursor moves past them.
  cByteReader Sub(size_t count) {
    if (count > Remaining()) count = Remaining();
    cByteReader sub(data_ + position_, count);
    position_ += count;
    return sub;
  }

 private:
  bool Fits(size_t count) {
    if (count > Remaining()) return Fail();
    return true;
  }
  bool Fail() {
    failed_ = true;
    return false;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t position_ = 0;
  bool failed_ = false;
};

// A whole file in memory, read through the platform's file open.
struct sFileBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  cByteReader Reader() const { return cByteReader(data.get(), size); }
};

// False when the file cannot be opened, measured or read in full, or memory runs out.
bool ReadFileBytes(const char* path, sFileBytes* out);
// The rest of an open file from its current position.
bool ReadRestOfFile(std::FILE* file, sFileBytes* out);
