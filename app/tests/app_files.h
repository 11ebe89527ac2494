// A temporary program folder for the tests of the settings and list files, and reading files back whole.
#pragma once

#include <string>

#include "tools/fixture_file.h"

class ProgramFolder {
 public:
  // Makes the folder the program's folder until the object goes.
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  std::string Path(const std::string& name) const { return dir_.Path(name); }
  // Writes text under name, bytes as given (line ends included).
  std::string Write(const std::string& name, const std::string& text) const;
  // The file's bytes, or "<missing>".
  std::string Read(const std::string& name) const;

 private:
  tools::FixtureDir dir_;
  std::string saved_;
};
