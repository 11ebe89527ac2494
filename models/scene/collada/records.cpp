// COLLADA document records: array access, node copies, parameter numbers and the locale-free scanners.
#include "models/scene/collada/records.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace COLLADA {

// Implements the document records' array access, deep node copies and number parsing. Node copies
// all go through CopyFrom, which empties the target and rebuilds the subtree with fresh parent
// pointers. Parameters keep their numbers as text until ScanParamFloats walks it word by word with
// ScanFloat. The scanners move the caller's pointer only past a number they found, so callers step
// over the rest of the word themselves.
void sArray::Release() {
  ints.clear();
  floats.clear();
  names.clear();
}

const std::string& sArray::Name(int64_t index) const {
  // Static, so the reference returned for a missing name stays valid after the call.
  static const std::string kEmpty;
  if (kind != kNameArray || !Holds(index) || size_t(index) >= names.size()) return kEmpty;
  return names[size_t(index)];
}

std::string GetSourceName(const sSource* source, int64_t index) {
  if (!source || !source->array || source->array->kind != kNameArray) return {};
  return source->array->Name(index);
}

sGeometry::sGeometry() {
  node = new SCENE::sNode;
  SCENE::InitNode(node);
}

// Frees whatever node points to at this moment, so code that takes the node over must also replace
// the pointer.
sGeometry::~sGeometry() { SCENE::DeleteNode(node); }

sNewParam MakeTextParam(const char* text, int32_t kind) {
  sNewParam param;
  param.kind = kind;
  if (text) param.value = text;
  return param;
}

void ScanParamFloats(const sNewParam& param, float* values, int count) {
  const char* text = param.value.c_str();
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
  // Writes exactly count values: "1 abc 2" gives 1, 0 and 2.
  for (int i = 0; i < count; ++i) {
    values[i] = ScanFloat(&text);
    text = PassBlanks(PassNonBlanks(text));
  }
}

sNode::sNode(const sNode& other) { CopyFrom(other, false); }

sNode& sNode::operator=(const sNode& other) {
  // CopyFrom clears the target first, so copying a node onto itself would lose its children.
  if (this != &other) CopyFrom(other, false);
  return *this;
}

void sNode::CopyDeclared(const sNode& other) {
  if (this != &other) CopyFrom(other, true);
}

void sNode::Clear() {
  children.clear();
  transforms.clear();
  instances.clear();
  instanceMaterials.clear();
  instanceNodes.clear();
}

void sNode::CopyFrom(const sNode& other, bool declaredOnly) {
  // other must not lie inside this node's own subtree, since this would delete it before it is
  // copied.
  Clear();
  name = other.name;
  id = other.id;
  sid = other.sid;
  parent = other.parent;
  instanced = other.instanced;
  transforms = other.transforms;
  instances = other.instances;
  instanceMaterials = other.instanceMaterials;
  instanceNodes = other.instanceNodes;
  for (const auto& child : other.children) {
    if (declaredOnly && child->instanced) continue;
    auto copy = std::make_unique<sNode>();
    copy->CopyFrom(*child, declaredOnly);
    // Set after the recursive call, which has just copied the old parent pointer.
    copy->parent = this;
    children.push_back(std::move(copy));
  }
}

void StripHash(std::string* text) {
  if (text && !text->empty() && (*text)[0] == '#') text->erase(0, 1);
}

float ScanFloat(const char** text) {
  const char* start = *text;
  bool negative = false;
  if (*start == '+' || *start == '-') {
    negative = *start == '-';
    ++start;
  }
  // from_chars takes no plus sign; the minus is put back by hand, so a second sign is no number.
  if (*start == '+' || *start == '-') return 0.0f;
  const char* last = PassNonBlanks(start);
  float value = 0.0f;
  auto [end, error] = std::from_chars(start, last, value);
  if (end == start) return 0.0f;  // no number here; *text stays
  // Reading again as double settles what the float could not hold: 1e-50 fits a double and narrows
  // to 0.
  if (error == std::errc::result_out_of_range) {
    double wide = 0.0;
    auto [wideEnd, wideError] = std::from_chars(start, last, wide);
    if (wideError == std::errc::result_out_of_range) {
      // Beyond double too: infinite, unless the exponent is negative.
      const char* e = start;
      while (e < wideEnd && *e != 'e' && *e != 'E') ++e;
      // "1e-999" gives 0 and "1e999" infinity.
      wide = (e + 1 < wideEnd && e[1] == '-') ? 0.0 : std::numeric_limits<double>::infinity();
    }
    value = static_cast<float>(wide);
    end = wideEnd;
  }
  *text = end;
  return negative ? -value : value;
}

int32_t ScanInt(const char** text) {
  const char* p = *text;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if (*p < '0' || *p > '9') return 0;
  // Digits past the 32-bit range only keep the value pinned at its limit.
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // "3000000000" passes the limit at its last digit and is then clamped; further digits are
    // consumed without being added, so the 64-bit value cannot overflow.
    if (value <= int64_t(INT32_MAX) + 1) value = value * 10 + (*p - '0');
  }
  *text = p;
  if (negative) return value > int64_t(INT32_MAX) ? INT32_MIN : int32_t(-value);
  return value > int64_t(INT32_MAX) ? INT32_MAX : int32_t(value);
}

}  // namespace COLLADA
