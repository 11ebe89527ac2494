// Path pieces shared by the file actions.
#pragma once

#include "app/file_operations.h"  // FixFileExtension

// The last '/' or '\' of path; null when it has none.
const char* LastPathSeparator(const char* path);
// The name after the last separator (the whole path when it has none).
const char* PathName(const char* path);
// The dot that starts the extension of the path's last component; null when the name has none.
const char* NameExtensionDot(const char* path);
// *folder (an owned new[] text, or null) becomes a copy of path up to and including its last separator; false,
// with *folder unchanged, when path has none.
bool CopyFolderOf(const char* path, char** folder);
// Writes a file through a hidden temporary beside path: write(temporary) must create it whole; only then does
// it replace path. False, with path untouched and no temporary left, when the write or the rename fails.
bool WriteThroughTemporary(const char* path, bool (*write)(const char* temporary, void* data), void* data);
