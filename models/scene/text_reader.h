// The text tokenizer of the model loaders: a cursor over text in memory that hands out lines and
// blank-separated tokens and converts numbers without the locale, never reading past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class cTextReader {
 public:
  cTextReader() = default;
  explicit cTextReader(std::string_view text) : pos_(text.data()), end_(text.data() + text.size()) {}
  cTextReader(const void* data, size_t size)
      : pos_(static_cast<const char*>(data)), end_(static_cast<const char*>(data) + (data ? size : 0)) {}

  bool AtEnd() const { return pos_ >= end_; }
  size_t Remaining() const { return static_cast<size_t>(end_ - pos_); }
  std::string_view Rest() const { return {pos_, Remaining()}; }

  // The next line without its line feed and carriage return; false at the end of the text.
  bool NextLine(std::string_view* line);
  // Skips blanks (bytes 0x01 to 0x20, line breaks included).
  void SkipBlanks();
  // The next run of bytes above 0x20 (bytes from 0x80 up belong to tokens); false when none is left.
  bool NextToken(std::string_view* token);
  // Whether the next token equals word; consumes it only then.
  bool SkipWord(std::string_view word);
  // The next token as a number; false (the token consumed) when it is not one as a whole.
  bool ReadFloat(float* value);
  bool ReadDouble(double* value);
  bool ReadInt(int64_t* value);

 private:
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
};

// A line with its blanks (0x01 to 0x20) trimmed from both ends.
std::string_view TrimBlanks(std::string_view text);
