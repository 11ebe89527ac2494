// Lines, tokens and locale-free numbers over text in memory.
#include "models/scene/text_reader.h"

#include <charconv>
#include <cstring>

namespace {

// Moves one cursor forward over text it does not own, so the lines and tokens handed out are views
// that last only as long as that text. Lines end at line feeds and tokens at blanks, and the
// number readers take one token and convert it. A zero byte is neither blank nor part of a token:
// it stops token reading, while NextLine treats it as ordinary text.
bool IsBlank(char c) { return static_cast<unsigned char>(c) >= 0x01 && static_cast<unsigned char>(c) <= 0x20; }

template <typename T>
bool ParseNumber(std::string_view token, T* value) {
  const char* first = token.data();
  const char* last = first + token.size();
  // std::from_chars takes a minus sign but no plus sign, so "+5" is read from the 5 on.
  if (first != last && *first == '+') ++first;
  T parsed{};
  const auto [end, error] = std::from_chars(first, last, parsed);
  // The conversion must use up the whole token: "12x" stops at the x and fails, leaving *value as
  // it was.
  if (error != std::errc() || end != last || first == last) return false;
  *value = parsed;
  return true;
}

}  // namespace

bool cTextReader::NextLine(std::string_view* line) {
  if (AtEnd()) return false;
  const void* feed = std::memchr(pos_, '\n', Remaining());
  const char* stop = feed ? static_cast<const char*>(feed) : end_;
  const char* lineEnd = stop;
  // The first test keeps an empty line from looking at the byte before the cursor.
  if (lineEnd > pos_ && lineEnd[-1] == '\r') --lineEnd;
  *line = std::string_view(pos_, static_cast<size_t>(lineEnd - pos_));
  // Text that ends in a line feed has no further empty line: "a\n" gives "a" and then false.
  pos_ = feed ? stop + 1 : end_;
  return true;
}

void cTextReader::SkipBlanks() {
  while (pos_ < end_ && IsBlank(*pos_)) ++pos_;
}

bool cTextReader::NextToken(std::string_view* token) {
  SkipBlanks();
  if (AtEnd() || *pos_ == 0) return false;
  const char* start = pos_;
  while (pos_ < end_ && *pos_ != 0 && !IsBlank(*pos_)) ++pos_;
  *token = std::string_view(start, static_cast<size_t>(pos_ - start));
  return true;
}

bool cTextReader::SkipWord(std::string_view word) {
  // A copy looks ahead, so on a mismatch this cursor has not moved, not even past blanks.
  cTextReader probe = *this;
  std::string_view token;
  if (!probe.NextToken(&token) || token != word) return false;
  *this = probe;
  return true;
}

bool cTextReader::ReadFloat(float* value) {
  std::string_view token;
  return NextToken(&token) && ParseNumber(token, value);
}

bool cTextReader::ReadDouble(double* value) {
  std::string_view token;
  return NextToken(&token) && ParseNumber(token, value);
}

bool cTextReader::ReadInt(int64_t* value) {
  std::string_view token;
  return NextToken(&token) && ParseNumber(token, value);
}

std::string_view TrimBlanks(std::string_view text) {
  size_t start = 0, end = text.size();
  while (start < end && IsBlank(text[start])) ++start;
  while (end > start && IsBlank(text[end - 1])) --end;
  return text.substr(start, end - start);
}
