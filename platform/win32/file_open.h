// Opening files as the platform does: a name that does not exist exactly is looked up case-insensitively.
#pragma once

#include <cstdio>
#include <string>

// fopen in place: when the exact path does not exist, each component is matched case-insensitively
// (ASCII letters) against its folder. Paths longer than 519 bytes are refused. Returns null on failure.
FILE* PlatformOpenFile(const char* path, const char* mode);

// The existing path that names the same file as path under case-insensitive matching, or "" when none.
std::string PlatformResolvePath(const char* path);
