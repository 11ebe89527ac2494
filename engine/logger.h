// A text log appended to an open file, at once or through a memory buffer, each message optionally headed by
// its level and a time stamp.
#pragma once

#include <cstdio>
#include <memory>

enum eLogLevel : int {
  kLogError = 0,
  kLogWarning = 1,
  kLogInfo = 2,
  kLogDebug = 3,
};

// The holder opens it: enabled false, Close(), open the file and set it; for buffering set buffered, capacity,
// a buffer of capacity bytes holding an empty string and used 1; then enabled true.
class cLogger {
 public:
  ~cLogger();

  // False when the log is not open or has no file.
  bool Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Close();
  // "%d/%d/%d %s %d:%d:%d": year, month, day, weekday, hour, minute, second of the local time.
  static void FormatTimestamp(char* text, size_t size);
  void WriteText(const char* text);

  bool enabled = false;
  bool buffered = false;
  bool header = false;
  int level = kLogInfo;
  int used = 1;  // characters held plus the terminating zero
  int capacity = 0;
  std::unique_ptr<char[]> buffer;
  FILE* file = nullptr;
};
