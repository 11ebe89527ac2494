// The text log: buffered and immediate writing, the overflow rules of the buffer, and the header line.
#include "engine/logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <cstring>
#include <unistd.h>

namespace {

// Checks a text log by writing through it and reading its file back, often while the log is still
// open, to see what has reached the disk and when. The fixture gives each test its own file and
// opens logs by setting their fields directly. Helper functions check the time stamps and take the
// header lines out, so that message text can be compared exactly. A log has to be opened before it
// accepts a write, and closing it brings out what the buffer still holds.
class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time from sharing a file.
    path_ = std::filesystem::temp_directory_path() /
            ("zelmora_logger_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log");
    std::filesystem::remove(path_);
  }
  void TearDown() override { std::filesystem::remove(path_); }

  // The holder's way of opening a log.
  void Open(cLogger& log, bool buffered, bool header, int capacity = 8192) {
    // The log is off while its file and buffer are exchanged and is switched on last, when both
    // are ready. Closing first keeps an earlier file handle from being lost.
    log.enabled = false;
    log.Close();
    log.file = fopen(path_.c_str(), "a");
    ASSERT_NE(log.file, nullptr);
    log.header = header;
    log.buffered = buffered;
    if (buffered) {
      log.capacity = capacity;
      log.buffer.reset(new char[capacity]);
      log.buffer[0] = '\0';
      // The count includes the terminating zero of the empty text, so a capacity of 8192 leaves
      // 8191 characters.
      log.used = 1;
    }
    log.enabled = true;
  }

  // Opens the file separately, so text still waiting in the log's memory does not appear.
  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path path_;
};

// True when text is "year/month/day weekday hour:minute:second" with values in their ranges, unpadded.
bool IsTimestamp(const std::string& text) {
  int year, month, day, hour, minute, second, used = 0;
  char weekday[4] = "";
  // %n stores how many characters were read and is not counted among the 7 results; comparing it
  // with the length refuses trailing text.
  if (sscanf(text.c_str(), "%d/%d/%d %3[A-Za-z] %d:%d:%d%n", &year, &month, &day, weekday, &hour, &minute, &second,
             &used) != 7 ||
      size_t(used) != text.size())
    return false;
  // Looks behind each separator for a zero followed by another digit: "09" is refused, a lone "0"
  // passes.
  for (size_t p = text.find_first_of("/: "); p != std::string::npos; p = text.find_first_of("/: ", p + 1))
    if (p + 2 < text.size() && text[p + 1] == '0' && isdigit(static_cast<unsigned char>(text[p + 2]))) return false;
  const std::string days = "Sun Mon Tue Wed Thu Fri Sat";
  return year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 23 &&
         minute >= 0 && minute <= 59 && second >= 0 && second <= 60 && strlen(weekday) == 3 &&
         days.find(weekday) != std::string::npos;
}

// Takes every header line out of text and returns the level names found, in order.
std::vector<std::string> StripHeaders(std::string& text) {
  std::vector<std::string> levels;
  // The search resumes at the same position because erasing moves the following text there.
  for (size_t at = text.find("Level: "); at != std::string::npos; at = text.find("Level: ", at)) {
    size_t tab = text.find("\tTimeStamp: ", at);
    size_t end = text.find('\n', at);
    if (tab == std::string::npos || end == std::string::npos || tab > end) {
      ADD_FAILURE() << "broken header at " << at;
      break;
    }
    // 7 is the length of "Level: " and 12 that of the tab with "TimeStamp: ".
    levels.push_back(text.substr(at + 7, tab - at - 7));
    std::string stamp = text.substr(tab + 12, end - tab - 12);
    EXPECT_TRUE(IsTimestamp(stamp)) << stamp;
    text.erase(at, end + 1 - at);
  }
  return levels;
}

TEST_F(LoggerTest, BufferedLinesReachTheFileOnlyAtClose) {
  cLogger log;
  Open(log, true, false);
  // With its newline a line has 50 characters, so 100 of them make 5000 and stay below the
  // capacity of 8192.
  const std::string line(49, 'a');
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(log.Write("%s\n", line.c_str()));
  EXPECT_EQ(Contents().size(), 0u);
  log.Close();
  EXPECT_EQ(Contents().size(), 5000u);
  log.Close();  // the second does nothing
  EXPECT_FALSE(log.Write("late\n"));
  EXPECT_EQ(Contents().size(), 5000u);
}

TEST_F(LoggerTest, AMessageThatDoesNotFitFlushesTheBuffer) {
  // With its terminating zero this message takes exactly the 8192 bytes of the buffer.
  const std::string longMessage(8191, 'x');
  struct Case {
    bool header;
    // What the file holds right after the long message, before Close.
    size_t headersBefore;
    bool longMessageWrittenAtOnce;
  };
  const Case cases[] = {
      {true, 2, true},    // header and message exceed the buffer: written directly
      {false, 0, false},  // exactly fills the emptied buffer
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path_);
    cLogger log;
    Open(log, true, c.header);
    log.level = kLogWarning;
    ASSERT_TRUE(log.Write("first\n"));
    ASSERT_TRUE(log.Write("%s", longMessage.c_str()));
    std::string now = Contents();
    EXPECT_EQ(StripHeaders(now).size(), c.headersBefore);
    // Without headers, the long message pushes out "first" but itself waits in the buffer until
    // Close.
    EXPECT_EQ(now, c.longMessageWrittenAtOnce ? "first\n" + longMessage : "first\n");
    log.Close();
    std::string all = Contents();
    const std::vector<std::string> levels = c.header ? std::vector<std::string>{"WARNING", "WARNING"}
                                                     : std::vector<std::string>{};
    EXPECT_EQ(StripHeaders(all), levels);
    EXPECT_EQ(all, "first\n" + longMessage);
  }
}

TEST_F(LoggerTest, ImmediateWritesWithHeaderLines) {
  struct Case {
    int level;
    const char* name;
  };
  const Case cases[] = {{kLogError, "ERROR"}, {kLogWarning, "WARNING"}, {kLogInfo, "INFO"},
                        {kLogDebug, "DEBUG"}, {7, "OTHER"},           {-1, "OTHER"}};
  cLogger log;
  Open(log, false, true);
  for (const Case& c : cases) {
    log.level = c.level;
    ASSERT_TRUE(log.Write("%s %d\n", "path", c.level));
    std::string text = Contents();
    // The file grows with each case, so the last header marks where the newest record starts.
    std::string last = text.substr(text.rfind("Level: "));
    EXPECT_EQ(StripHeaders(last), std::vector<std::string>{c.name});
    EXPECT_EQ(last, "path " + std::to_string(c.level) + "\n");
  }
  log.Close();
}

TEST_F(LoggerTest, LongMessagesAreCutAndClosedLogsRefuse) {
  cLogger never;
  EXPECT_FALSE(never.Write("nothing\n"));
  never.Close();

  cLogger log;
  Open(log, false, false);
  const std::string huge(10000, 'y');
  ASSERT_TRUE(log.Write("%s", huge.c_str()));
  // The cut at 8191 applies without a buffer too, and the text is on disk before Close.
  EXPECT_EQ(Contents(), std::string(8191, 'y'));
  log.Close();
  EXPECT_EQ(log.file, nullptr);
}

TEST(LoggerTimestamp, HasTheDocumentedShape) {
  char text[64];
  cLogger::FormatTimestamp(text, sizeof text);
  EXPECT_TRUE(IsTimestamp(text)) << text;
}

}  // namespace
