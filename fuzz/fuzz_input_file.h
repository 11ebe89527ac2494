// Gives a fuzz input a path: the readers take file names, so each input is written to one scratch file.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

inline const char* WriteFuzzInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/zelmora-fuzz-" + std::to_string(getpid());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return nullptr;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path.c_str();
}
