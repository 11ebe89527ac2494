// A GL buffer written front to back without waiting for the GPU: vertices, indices and uniforms drawn from memory.
#include "platform/d3d9/stream_ring.h"

#include <cstring>

namespace zd3d {

void StreamRing::Init(GLenum target, size_t size, size_t alignment) {
  target_ = target;
  size_ = size;
  alignment_ = alignment ? alignment : 1;
  head_ = 0;
  glGenBuffers(1, &buffer_);
  glBindBuffer(target_, buffer_);
  glBufferData(target_, GLsizeiptr(size_), nullptr, GL_STREAM_DRAW);
}

void StreamRing::Destroy() {
  if (buffer_) glDeleteBuffers(1, &buffer_);
  buffer_ = 0;
}

size_t StreamRing::Write(const void* data, size_t bytes, size_t alignment) {
  glBindBuffer(target_, buffer_);
  if (alignment == 0) alignment = alignment_;
  size_t at = (head_ + alignment - 1) / alignment * alignment;
  if (bytes > size_ || at + bytes > size_) {
    // A new store: draws still queued keep reading the old one.
    while (bytes > size_ / 2) size_ *= 2;  // room for two such writes before the next new store
    glBufferData(target_, GLsizeiptr(size_), nullptr, GL_STREAM_DRAW);
    at = 0;
  }
  // Ranges past the head are not read by any queued draw, so no wait is needed.
  void* p = glMapBufferRange(target_, GLintptr(at), GLsizeiptr(bytes),
                             GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
  if (p) {
    std::memcpy(p, data, bytes);
    glUnmapBuffer(target_);
  } else {
    glBufferSubData(target_, GLintptr(at), GLsizeiptr(bytes), data);
  }
  head_ = at + bytes;
  return at;
}

}  // namespace zd3d
