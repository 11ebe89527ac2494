// Writes B3D files for the tests and the fuzzing seeds: nested chunks whose lengths are filled in when they close.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace tools {

class B3dWriter {
 public:
  // The file itself is the outermost chunk: "BB3D", its length, then the version.
  B3dWriter() {
    Begin("BB3D");
    Int(1);
  }

  B3dWriter& Begin(const char* tag) {
    bytes_.insert(bytes_.end(), tag, tag + 4);
    open_.push_back(bytes_.size());
    Int(0);
    return *this;
  }
  B3dWriter& End() {
    const size_t at = open_.back();
    open_.pop_back();
    const int32_t length = int32_t(bytes_.size() - at - 4);
    std::memcpy(&bytes_[at], &length, 4);
    return *this;
  }
  B3dWriter& Int(int32_t v) { return Raw(&v, 4); }
  B3dWriter& Float(float v) { return Raw(&v, 4); }
  B3dWriter& Floats(std::initializer_list<float> values) {
    for (float v : values) Float(v);
    return *this;
  }
  B3dWriter& Ints(std::initializer_list<int32_t> values) {
    for (int32_t v : values) Int(v);
    return *this;
  }
  B3dWriter& Str(const std::string& text) { return Raw(text.c_str(), text.size() + 1); }
  B3dWriter& Raw(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return *this;
  }

  // NODE header: name, position, scale, rotation as the file stores it (w first).
  B3dWriter& Node(const std::string& name, std::initializer_list<float> position = {0, 0, 0},
                  std::initializer_list<float> scale = {1, 1, 1}, std::initializer_list<float> wxyz = {1, 0, 0, 0}) {
    Begin("NODE").Str(name).Floats(position).Floats(scale).Floats(wxyz);
    return *this;
  }
  // A whole TRIS chunk.
  B3dWriter& Tris(int32_t brush, std::initializer_list<int32_t> ids) {
    Begin("TRIS").Int(brush).Ints(ids);
    return End();
  }

  // Closes whatever is still open, the file included.
  std::vector<uint8_t> Bytes() {
    while (!open_.empty()) End();
    return bytes_;
  }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<size_t> open_;
};

}  // namespace tools
