// The folder of the widgets' skin files, and the paths of skin files in it.
#pragma once

#include <string>

constexpr int kMaxSkinPath = 519;

// The program's folder followed by "gui\"; the application sets it at start-up before any widget is made.
extern char g_skinFolder[kMaxSkinPath + 1];

// folder + file, with a backslash between them when the folder lacks one, cut at 519 characters.
std::string SkinFilePath(const char* folder, const char* file);
// The same in the skin folder.
std::string SkinFilePath(const char* file);
