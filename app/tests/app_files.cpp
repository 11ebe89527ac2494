// A temporary program folder for the tests of the settings and list files.
#include "app/tests/app_files.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "app/screen_globals.h"

// Points the global g_programFolder at a temporary folder for the object's lifetime and writes and
// reads files there. The old value is saved before the change, and the destructor puts it back.
// The folder text gets a trailing slash because data file names are appended to it directly.
ProgramFolder::ProgramFolder() : saved_(g_programFolder) {
  std::string folder = dir_.Path("") ;
  if (folder.empty() || folder.back() != '/') folder += '/';
  std::strncpy(g_programFolder, folder.c_str(), sizeof(g_programFolder) - 1);
}

// strncpy fills the rest of its range with zeros, so no tail of a longer temporary path remains
// behind a shorter saved one.
ProgramFolder::~ProgramFolder() { std::strncpy(g_programFolder, saved_.c_str(), sizeof(g_programFolder) - 1); }

std::string ProgramFolder::Write(const std::string& name, const std::string& text) const {
  std::string path = dir_.Path(name);
  // The unnamed stream is closed at the end of this statement, so the bytes are written before the
  // path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string ProgramFolder::Read(const std::string& name) const {
  std::ifstream in(dir_.Path(name), std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  // An empty file inserts nothing and sets the fail bit of text, but str() still returns "", which
  // stays distinct from "<missing>".
  text << in.rdbuf();
  return text.str();
}
