// A GL buffer written front to back without waiting for the GPU: vertices, indices and uniforms drawn from memory.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>

namespace zd3d {

class StreamRing {
 public:
  void Init(GLenum target, size_t size, size_t alignment);
  void Destroy();
  // Copies `bytes` in and returns their offset, a multiple of `alignment` (the ring's own when 0): vertices
  // written at a multiple of their stride are drawn from the same attribute pointers with a first vertex.
  // Binds the buffer to the ring's target.
  size_t Write(const void* data, size_t bytes, size_t alignment = 0);
  GLuint buffer() const { return buffer_; }

 private:
  GLenum target_ = GL_ARRAY_BUFFER;
  GLuint buffer_ = 0;
  size_t size_ = 0;
  size_t head_ = 0;
  size_t alignment_ = 16;
};

}  // namespace zd3d
