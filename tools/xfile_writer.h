// Writes binary .x files token by token, for tests, benchmarks and fuzzing seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace tools {

// Builds a binary .x file in memory: the constructor lays down the file header, and the calls
// after it append tokens to `bytes` in the order the caller makes them. The public calls return
// the writer so that they chain, and the caller reads `bytes` when done. Nesting is not tracked,
// so the caller must match each Open with a Close.
class XBinaryWriter {
 public:
  enum : uint16_t {
    kName = 1, kString = 2, kInteger = 3, kGuid = 5, kIntegerList = 6, kFloatList = 7,
    kOBrace = 10, kCBrace = 11, kOBracket = 14, kCBracket = 15, kDot = 18, kComma = 19, kSemicolon = 20,
    kTemplate = 31, kWord = 40, kDword = 41, kFloat = 42, kDouble = 43, kChar = 44, kUchar = 45, kSword = 46,
    kSdword = 47, kString_ = 49, kArray = 52,
  };

  // "xof 0302bin 0032" (or "0064" with 64-bit floats in float lists).
  explicit XBinaryWriter(bool doubles = false, const char* version = "0302") : doubles_(doubles) {
    // Floats follows the same flag, so the width announced here agrees with the float lists
    // written later.
    Raw(std::string("xof ") + version + "bin " + (doubles ? "0064" : "0032"));
  }

  XBinaryWriter& Token(uint16_t id) {
    Word(id);
    return *this;
  }
  XBinaryWriter& Name(const std::string& name) {
    Word(kName);
    // The length counts characters and no zero byte follows: Name("Root") writes the token 1, the
    // length 4 and four characters, 10 bytes in all.
    Dword(uint32_t(name.size()));
    Raw(name);
    return *this;
  }
  XBinaryWriter& String(const std::string& text, uint16_t terminator = kSemicolon) {
    Word(kString);
    Dword(uint32_t(text.size()));
    Raw(text);
    Word(terminator);
    return *this;
  }
  XBinaryWriter& Integer(uint32_t v) {
    Word(kInteger);
    Dword(v);
    return *this;
  }
  // Data1 Data2 Data3 Data4[8], little-endian.
  XBinaryWriter& Guid(uint32_t d1, uint16_t d2, uint16_t d3, std::initializer_list<uint8_t> d4) {
    Word(kGuid);
    Dword(d1);
    Word(d2);
    Word(d3);
    // Writes as many bytes as it is given, so the caller must pass exactly eight.
    for (uint8_t b : d4) bytes.push_back(b);
    return *this;
  }
  XBinaryWriter& Ints(const std::vector<uint32_t>& values) {
    Word(kIntegerList);
    Dword(uint32_t(values.size()));
    for (uint32_t v : values) Dword(v);
    return *this;
  }
  XBinaryWriter& Floats(const std::vector<double>& values) {
    Word(kFloatList);
    Dword(uint32_t(values.size()));
    for (double v : values) {
      // Values arrive as doubles and are narrowed for a 32-bit file: 0.25 stays exact, 0.1 is
      // rounded.
      if (doubles_) {
        Append(&v, 8);
      } else {
        const float f = float(v);
        Append(&f, 4);
      }
    }
    return *this;
  }
  // Object header: template name, optional object name, opening brace.
  XBinaryWriter& Open(const std::string& type, const std::string& name = "") {
    Name(type);
    if (!name.empty()) Name(name);
    return Token(kOBrace);
  }
  XBinaryWriter& Close() { return Token(kCBrace); }
  // A reference child {name}.
  XBinaryWriter& Reference(const std::string& name) {
    Token(kOBrace);
    Name(name);
    return Token(kCBrace);
  }

  std::vector<uint8_t> bytes;

 private:
  void Append(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void Raw(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
  // Copies the value in the host's byte order, so the output is little-endian on a little-endian
  // host.
  void Word(uint16_t v) { Append(&v, 2); }
  void Dword(uint32_t v) { Append(&v, 4); }
  bool doubles_;
};

// A text file's bytes.
inline std::vector<uint8_t> TextBytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace tools
