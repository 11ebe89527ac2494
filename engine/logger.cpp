// The text log: a buffered log writes out what it holds when the next message would not fit, and on Close.
#include "engine/logger.h"

#include <cstdarg>
#include <cstring>
#include <ctime>

namespace {

// Size of the stack buffer in Write; a formatted message is cut to 8191 characters and the
// terminating zero.
constexpr int kMessageSize = 8192;

const char* LevelName(int level) {
  switch (level) {
    case kLogError:
      return "ERROR";
    case kLogWarning:
      return "WARNING";
    case kLogInfo:
      return "INFO";
    case kLogDebug:
      return "DEBUG";
    default:
      return "OTHER";
  }
}

}  // namespace

cLogger::~cLogger() { Close(); }

void cLogger::FormatTimestamp(char* text, size_t size) {
  static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  if (!text || size == 0) return;
  time_t now = time(nullptr);
  tm local = {};
  localtime_r(&now, &local);
  snprintf(text, size, "%d/%d/%d %s %d:%d:%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
           kWeekdays[local.tm_wday % 7], local.tm_hour, local.tm_min, local.tm_sec);
}

void cLogger::WriteText(const char* text) {
  if (!file || !text) return;
  fwrite(text, 1, strlen(text), file);
  fflush(file);
}

bool cLogger::Write(const char* format, ...) {
  if (!enabled || !file) return false;
  char message[kMessageSize];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  message[kMessageSize - 1] = '\0';

  char head[128] = "";
  if (header) {
    char stamp[64];
    FormatTimestamp(stamp, sizeof stamp);
    snprintf(head, sizeof head, "Level: %s\tTimeStamp: %s\n", LevelName(level), stamp);
  }

  // A buffered log without its buffer (the holder left it out) writes through rather than into nothing.
  if (!buffered || !buffer || capacity < 1 || used < 1 || used > capacity) {
    if (header) WriteText(head);
    WriteText(message);
    return true;
  }

  size_t headLength = strlen(head);
  size_t messageLength = strlen(message);
  size_t n = headLength + messageLength;
  // Because used includes the terminating zero, one byte stays spare: with capacity 100 and used
  // 91, a text of 9 already forces the buffer out, while 8 still fits.
  if (size_t(used) + n >= size_t(capacity)) {
    WriteText(buffer.get());
    buffer[0] = '\0';
    used = 1;
    // Text too long even for the empty buffer goes straight to the file. The held text was written
    // just before, so messages keep their order.
    if (n >= size_t(capacity)) {
      if (header) WriteText(head);
      WriteText(message);
      return true;
    }
  }
  // Points at the current terminating zero, which the new text overwrites; with used at 1 that is
  // the start of the buffer.
  char* end = buffer.get() + used - 1;
  memcpy(end, head, headLength);
  memcpy(end + headLength, message, messageLength);
  end[n] = '\0';
  used += int(n);
  return true;
}

// A second call, such as the destructor's, returns at once because enabled is already false. Held
// text must be written before the file is closed, and the buffer is given up, so reopening needs a
// new one.
void cLogger::Close() {
  if (!enabled) return;
  enabled = false;
  used = 1;
  if (buffered && buffer) {
    WriteText(buffer.get());
    buffer.reset();
  }
  if (file) {
    fclose(file);
    file = nullptr;
  }
}
