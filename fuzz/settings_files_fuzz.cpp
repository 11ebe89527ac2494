// Feeds arbitrary bytes as "options.dat" or as a list file, and checks that what is written back reads back to
// the same file: the first byte picks the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/browser_globals.h"
#include "app/list_files.h"
#include "app/options.h"
#include "app/screen_globals.h"

namespace {

// Puts the input in a scratch folder under the name the program uses, then reads and writes it
// twice through the program's own functions. The two written files must match byte for byte, or
// the process traps. g_programFolder has to be set first, because the readers and writers get no
// folder from here.
std::string Folder() {
  // Made once per process and shared by all inputs; the closing slash lets file names be appended
  // directly.
  static const std::string folder = [] {
    char pattern[] = "/tmp/zelmora-fuzz-settings-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp") + "/";
  }();
  return folder;
}

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen((Folder() + name).c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

std::string ReadFile(const std::string& name) {
  // A file that cannot be opened reads as empty text, the same as an empty file.
  std::ifstream in(Folder() + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::strcpy(g_programFolder, Folder().c_str());
  // A first byte of 4 gives 1, the history file. That byte is then dropped, so a one-byte input
  // makes an empty file.
  int choice = data[0] % 3;
  ++data;
  --size;
  if (choice == 0) {
    WriteFile("options.dat", data, size);
    ReadOptions();
    WriteOptions();
    std::string first = ReadFile("options.dat");
    ReadOptions();
    WriteOptions();
    // The first output is compared, not the input: arbitrary bytes need not survive reading, but
    // what the program wrote itself must.
    if (ReadFile("options.dat") != first) __builtin_trap();
  } else if (choice == 1) {
    WriteFile("history.dat", data, size);
    auto* list = new sEntryList;
    ReadListFile("history.dat", list);
    AddHistoryEntry(list, "added.jpg", "/added.jpg");
    WriteListFile("history.dat", &list);
    std::string first = ReadFile("history.dat");
    list = new sEntryList;
    ReadListFile("history.dat", list);
    WriteListFile("history.dat", &list);
    if (ReadFile("history.dat") != first) __builtin_trap();
  } else {
    WriteFile("albums.dat", data, size);
    g_albums = new sAlbumList;
    ReadAlbumsFile();
    g_albumsChanged = true;
    WriteAlbumsFile();
    std::string first = ReadFile("albums.dat");
    g_albums = new sAlbumList;
    ReadAlbumsFile();
    WriteAlbumsFile();
    if (ReadFile("albums.dat") != first) __builtin_trap();
  }
  return 0;
}
