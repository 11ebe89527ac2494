// Reading a model file into memory for the checked cursor.
#include "models/scene/byte_reader.h"

#include <new>

#include "platform/win32/file_open.h"

namespace {

struct sFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool ReadRestOfFile(std::FILE* file, sFileBytes* out) {
  if (!file || !out) return false;
  out->data.reset();
  out->size = 0;
  // Measuring from the current position lets a caller consume a header first: at position 20 of a
  // 100-byte file, 80 bytes are read.
  const long start = std::ftell(file);
  if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file);
  if (end < start || std::fseek(file, start, SEEK_SET) != 0) return false;
  const size_t size = static_cast<size_t>(end - start);
  // One byte is allocated even when nothing is left, so success gives non-null data with size 0.
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size ? size : 1]);
  if (!data) return false;
  if (size && std::fread(data.get(), 1, size, file) != size) return false;
  // Handed over only after a full read, so a failed read leaves the output empty.
  out->data = std::move(data);
  out->size = size;
  return true;
}

bool ReadFileBytes(const char* path, sFileBytes* out) {
  if (!path || !out) return false;
  std::unique_ptr<std::FILE, sFileCloser> file(PlatformOpenFile(path, "rb"));
  return file && ReadRestOfFile(file.get(), out);
}
