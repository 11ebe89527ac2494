// The .x file model behind ID3DXFile: templates, data objects in template layout, and the parser of text and
// binary files that builds them.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/d3dx9.h"

namespace zd3dx {

enum class XType : uint8_t { Word, Dword, Float, Double, Char, Uchar, Sword, Sdword, String, Template };

// One dimension of an array member: a fixed count, or the value of an earlier integer member.
struct XDimension {
  uint32_t fixed = 0;
  int member = -1;
};

struct XMember {
  XType type = XType::Dword;
  int template_index = -1;  // for XType::Template: an earlier template of the same set
  std::string name;
  std::vector<XDimension> dimensions;  // empty for a single value
};

struct XTemplate {
  std::string name;
  GUID id{};
  std::vector<XMember> members;
  int depth = 1;  // nesting of template members, bounded when the template is declared
  // A template of nothing but `flat_count` values of `flat_type` (0 when it is not one).
  XType flat_type = XType::Float;
  uint32_t flat_count = 0;
};

// Templates by name; each member refers only to templates declared before it, so layouts never loop.
class XTemplateSet {
 public:
  const XTemplate* Find(const std::string& name) const;
  int IndexOf(const std::string& name) const;
  const XTemplate& At(int index) const { return templates_[size_t(index)]; }
  // A template of a known name and id is kept as it is; a new id under a known name takes the name over.
  void Add(XTemplate t);
  size_t Count() const { return templates_.size(); }

 private:
  std::deque<XTemplate> templates_;  // objects point at their template: entries never move
  std::unordered_map<std::string, int> by_name_;
};

struct XData;

struct XChild {
  XData* object = nullptr;
  bool reference = false;
};

// A data object: its own members packed in template layout (no padding; strings as char pointers into the
// object's own storage, FLOAT as 32 bits whatever the file's float size) and its children in file order.
struct XData {
  const XTemplate* type = nullptr;
  std::string name;
  GUID id{};
  bool has_id = false;
  std::vector<uint8_t> bytes;
  std::vector<std::unique_ptr<char[]>> strings;
  std::vector<XChild> children;
  uint64_t expanded = 1;  // objects met walking this one with references followed (capped)
};

// Everything a parsed file holds; the enumeration object and every data object handed out share it.
struct XDocument {
  std::vector<std::unique_ptr<XData>> objects;  // every object of the file
  std::vector<XData*> top;                      // the top-level objects in file order
  XTemplateSet templates;
};

// Nesting of data objects followed before a file is refused.
constexpr int kMaxObjectDepth = 256;
constexpr int kMaxTemplateDepth = 32;
// Objects a walk of the whole file may meet when it follows every reference; references that multiply beyond
// this (each object naming the one before twice, ...) make a malformed file.
constexpr uint64_t kMaxExpandedObjects = uint64_t(1) << 24;

// Parses a whole file (header included). Templates the file declares are added to `templates`; data objects
// land in `document` when it is given. Fails on a malformed file; a reference to an object not complete yet (a
// missing one, one still open around it, one further on) is left out.
HRESULT ParseXFile(const uint8_t* data, size_t size, XTemplateSet* templates, XDocument* document);

// The standard templates (file, mesh, skinning and animation templates), parsed from their text once.
const XTemplateSet& StandardTemplates();

// A reader of a data object's packed members that refuses to run past them.
class XCursor {
 public:
  explicit XCursor(const XData& data) : p_(data.bytes.data()), end_(data.bytes.data() + data.bytes.size()) {}
  bool Dword(uint32_t* v) { return Copy(v, 4); }
  bool Word(uint16_t* v) { return Copy(v, 2); }
  bool Float(float* v) { return Copy(v, 4); }
  bool Floats(float* v, size_t n) { return n <= size_t(end_ - p_) / 4 && Copy(v, n * 4); }
  bool String(const char** v) { return Copy(v, sizeof(char*)); }
  // The next n bytes, or null when fewer remain.
  const uint8_t* Take(size_t n) {
    if (n > size_t(end_ - p_)) return nullptr;
    const uint8_t* at = p_;
    p_ += n;
    return at;
  }

 private:
  bool Copy(void* out, size_t n) {
    if (n > size_t(end_ - p_)) return false;
    std::memcpy(out, p_, n);
    p_ += n;
    return true;
  }
  const uint8_t* p_;
  const uint8_t* end_;
};

}  // namespace zd3dx
