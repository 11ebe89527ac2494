// Trash, copy and move over temporary folders, with a trash of its own in a temporary data home.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "tools/fixture_file.h"

namespace {

namespace fs = std::filesystem;

// GLib reads the data home once, so it is set before anything starts.
struct DataHome {
  // The data home and the trash both lie inside this folder, which lasts as long as g_home does.
  tools::FixtureDir dir;
  std::string trash;
  DataHome() {
    std::string home = dir.Path("data");
    fs::create_directories(home);
    // The last argument makes setenv overwrite a value already in the environment, so the tests
    // never fill the user's own trash.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    trash = home + "/Trash";
  }
};
// A global's constructor runs before main, and so before any test can make GLib look up the data
// home.
DataHome g_home;

// Builds the shell's form of a file list: a null after each name and one more to end it. {"a",
// "b"} becomes a, null, b, null, null: five characters.
std::string List(std::initializer_list<std::string> names) {
  std::string list;
  for (const std::string& n : names) list += n + '\0';
  return list + '\0';
}

// A missing file reads as an empty string, so comparing against non-empty text also proves that
// the file exists.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the text is on file before the next
// step. Existing contents are replaced.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Gives each test a folder of its own and sends message boxes to a queue, so that questions about
// replacing files are answered without a user.
class FileOperation : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformUseMessageBoxQueue(true);
    // Throws away entries left by earlier code, since tests count the questions asked.
    PlatformTakeMessageBoxLog();
  }
  void TearDown() override { PlatformUseMessageBoxQueue(false); }

  // Runs one operation and returns its result code, checking on the way that the aborted flag
  // agrees with it: TRUE for any non-zero result, FALSE for 0.
  int Run(UINT func, const std::string& from, const std::string& to, FILEOP_FLAGS flags, BOOL* aborted = nullptr) {
    SHFILEOPSTRUCTA op{};
    op.wFunc = func;
    op.pFrom = from.c_str();
    // An empty target is passed as a null pointer, which is what deletes use.
    op.pTo = to.empty() ? nullptr : to.c_str();
    op.fFlags = flags;
    // 7 is neither TRUE nor FALSE, so a call that leaves the field unset fails the check below.
    op.fAnyOperationsAborted = 7;
    int result = SHFileOperationA(&op);
    EXPECT_EQ(op.fAnyOperationsAborted, result ? TRUE : FALSE);
    if (aborted) *aborted = op.fAnyOperationsAborted;
    return result;
  }
  // Missing parent folders are made first, so a name may hold a subfolder, such as "src/a.jpg".
  std::string File(const std::string& name, const std::string& text) {
    std::string path = dir_.Path(name);
    fs::create_directories(fs::path(path).parent_path());
    WriteText(path, text);
    return path;
  }
  // Names in the folder other than the test's own files: a copy must leave no temporary behind.
  std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; sorting lets the tests compare against a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The framework builds a new fixture object for each test, so no test sees another's files here.
  tools::FixtureDir dir_;
};

// FOF_ALLOWUNDO is the flag that asks for the trash; a delete without it is expected to be
// refused.
constexpr FILEOP_FLAGS kRecycle = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SIMPLEPROGRESS | FOF_NOERRORUI;
// Leaves out FOF_NOCONFIRMATION, so an existing target raises the replace question unless a test
// adds that flag.
constexpr FILEOP_FLAGS kTransfer = FOF_SIMPLEPROGRESS | FOF_NOERRORUI;

TEST_F(FileOperation, RecycledFilesLandInTheTrashWithTheirInfo) {
  // Spaces, quotes and non-ASCII letters must survive both as a file name in the trash and as an
  // escaped path in the info file.
  for (const char* name : {"plain.png", "with space.jpg", "quote's \"x\".bmp", "图片 一.png"}) {
    SCOPED_TRACE(name);
    std::string path = File(name, std::string("bytes of ") + name);
    EXPECT_EQ(Run(FO_DELETE, List({path}), "", kRecycle), 0);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Read(g_home.trash + "/files/" + name), std::string("bytes of ") + name);
    std::string info = Read(g_home.trash + "/info/" + name + ".trashinfo");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    ASSERT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
    size_t at = info.find("Path=");
    ASSERT_NE(at, std::string::npos);
    // Skips the five characters of "Path=" and stops before the line end. With "[Trash
    // Info]\nPath=/a\n", at is 13 and the newline is at 20, so two characters from 18 are taken:
    // "/a".
    std::string uri_path = info.substr(at + 5, info.find('\n', at) - at - 5);
    // The info file keeps the path percent-encoded, so it is decoded before comparing. The result
    // is null for a bad escape, which the next line turns into an empty string and a failed check,
    // and it must be released with g_free.
    char* decoded = g_uri_unescape_string(uri_path.c_str(), nullptr);
    EXPECT_EQ(std::string(decoded ? decoded : ""), path);
    g_free(decoded);
    EXPECT_NE(info.find("DeletionDate="), std::string::npos);
  }
}

TEST_F(FileOperation, FilesThatCannotBeRecycledStay) {
  std::string a = File("a.png", "a");
  std::string b = File("b.png", "b");
  // One missing name: nothing is touched.
  EXPECT_EQ(Run(FO_DELETE, List({a, dir_.Path("missing.png")}), "", kRecycle), ERROR_FILE_NOT_FOUND);
  // The good name comes first in the list, so its survival shows that all names are checked before
  // any is moved.
  EXPECT_TRUE(fs::exists(a));
  // Deleting for good is refused.
  EXPECT_EQ(Run(FO_DELETE, List({b}), "", FOF_NOCONFIRMATION), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(Read(b), "b");
  // Over-long names and empty lists do nothing and never report success.
  EXPECT_EQ(Run(FO_DELETE, List({"/" + std::string(600, 'x')}), "", kRecycle), ERROR_FILENAME_EXCED_RANGE);
  // Two nulls make a list whose first name is already empty.
  EXPECT_NE(Run(FO_DELETE, std::string(2, '\0'), "", kRecycle), 0);
  // 9 is not one of the FO_ operation codes.
  EXPECT_NE(Run(9, List({b}), "", kRecycle), 0);
  EXPECT_EQ(SHFileOperationA(nullptr), ERROR_INVALID_PARAMETER);

  // A mount without a trash: the file stays, it is not deleted instead.
  struct stat shm, home;
  // Needs a writable /dev/shm on another device than the data home. The "/Trash" part is cut off
  // before stat, as that folder may not exist until something is recycled.
  if (stat("/dev/shm", &shm) != 0 || stat(g_home.trash.substr(0, g_home.trash.rfind('/')).c_str(), &home) != 0 ||
      shm.st_dev == home.st_dev || access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second file system without a trash";
  // The process id keeps runs at the same time from sharing a file in this common folder.
  std::string elsewhere = "/dev/shm/zelmora-trash-" + std::to_string(getpid()) + ".png";
  WriteText(elsewhere, "kept");
  EXPECT_NE(Run(FO_DELETE, List({elsewhere}), "", kRecycle), 0);
  EXPECT_EQ(Read(elsewhere), "kept");
  fs::remove(elsewhere);
}

TEST_F(FileOperation, CopyAndMoveToNewTargets) {
  std::string source = File("src/照片 1.jpg", "picture");
  fs::create_directories(dir_.Path("dst"));
  EXPECT_EQ(Run(FO_COPY, List({source}), List({dir_.Path("dst/copy 'a'.jpg")}), kTransfer), 0);
  EXPECT_EQ(Read(dir_.Path("dst/copy 'a'.jpg")), "picture");
  EXPECT_EQ(Read(source), "picture");
  // An existing folder as the target receives the file under its own name.
  EXPECT_EQ(Run(FO_COPY, List({source}), List({dir_.Path("dst")}), kTransfer), 0);
  EXPECT_EQ(Read(dir_.Path("dst/照片 1.jpg")), "picture");
  // Backslashes stand for the separator, and folders are found ignoring case.
  std::string windows_style = dir_.Path("DST\\moved.jpg");
  EXPECT_EQ(Run(FO_MOVE, List({source}), List({windows_style}), kTransfer), 0);
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(Read(dir_.Path("dst/moved.jpg")), "picture");
  EXPECT_EQ(Names(dir_.Path("dst")), (std::vector<std::string>{"copy 'a'.jpg", "moved.jpg", "照片 1.jpg"}));
  EXPECT_TRUE(PlatformTakeMessageBoxLog().empty());  // nothing was asked
}

TEST_F(FileOperation, ExistingTargetsAreReplacedOnlyWhenAllowed) {
  std::string source = File("new.jpg", "new");
  std::string target = File("old.jpg", "old");
  // One row per combination of operation, flags and answer, with the result and whether the target
  // ends up with the new text.
  struct Case {
    UINT func;
    FILEOP_FLAGS flags;
    int answer;  // to the replace question, 0 when none is asked
    int result;
    bool replaced;
  } cases[] = {
      {FO_COPY, kTransfer, IDNO, ERROR_CANCELLED, false},
      {FO_MOVE, kTransfer, IDNO, ERROR_CANCELLED, false},
      {FO_COPY, kTransfer, IDYES, 0, true},
      {FO_COPY, kTransfer | FOF_NOCONFIRMATION, 0, 0, true},
      {FO_MOVE, kTransfer, IDYES, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "func " << c.func << " flags " << c.flags << " answer " << c.answer);
    // Both files are written again for each row, because an earlier row may have replaced the
    // target or moved the source away.
    WriteText(source, "new");
    WriteText(target, "old");
    // The answer has to be queued before the call, which asks while it runs.
    if (c.answer) PlatformQueueMessageBoxAnswer(c.answer);
    EXPECT_EQ(Run(c.func, List({source}), List({target}), c.flags), c.result);
    auto asked = PlatformTakeMessageBoxLog();
    // Stops the test on a wrong count, because the next check reads the first entry.
    ASSERT_EQ(asked.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_NE(asked[0].text.find("old.jpg"), std::string::npos) << asked[0].text;
    }
    EXPECT_EQ(Read(target), c.replaced ? "new" : "old");
    // The source disappears only when a move went through; a copy or a declined move keeps it.
    EXPECT_EQ(fs::exists(source), !(c.func == FO_MOVE && c.replaced));
  }
  // A name that differs only in case is the same file to the platform: it is the one replaced.
  WriteText(source, "new");
  EXPECT_EQ(Run(FO_COPY, List({source}), List({dir_.Path("OLD.JPG")}), kTransfer | FOF_NOCONFIRMATION), 0);
  EXPECT_EQ(Read(target), "new");
  // The listing shows old.jpg and no OLD.JPG: the existing spelling stays and no second file
  // appears.
  EXPECT_EQ(Names(dir_.Path("")), (std::vector<std::string>{"new.jpg", "old.jpg"}));
}

TEST_F(FileOperation, BadTargetsFailAndLeaveEverything) {
  std::string source = File("photo.jpg", "photo");
  File("plain-file", "x");
  fs::create_directories(dir_.Path("folder/photo.jpg"));  // a folder where the file would go
  // Each row is one bad source or target with its exact error code. For "a folder in the way" the
  // target is an existing folder, so the file would become folder/photo.jpg, which is itself a
  // folder.
  struct Case {
    const char* what;
    std::string from;
    std::string to;
    int result;
  } cases[] = {
      {"onto itself", source, source, DE_SAMEFILE},
      {"onto itself in another case", source, dir_.Path("PHOTO.JPG"), DE_SAMEFILE},
      {"missing source", dir_.Path("gone.jpg"), dir_.Path("x.jpg"), ERROR_FILE_NOT_FOUND},
      {"missing target folder", source, dir_.Path("nowhere/x.jpg"), ERROR_PATH_NOT_FOUND},
      {"target folder is a file", source, dir_.Path("plain-file/x.jpg"), ERROR_PATH_NOT_FOUND},
      {"missing folder as the target", source, dir_.Path("nowhere/"), ERROR_PATH_NOT_FOUND},
      {"a folder in the way", source, dir_.Path("folder"), ERROR_ALREADY_EXISTS},
      {"over-long target", source, dir_.Path(std::string(520, 'n')), ERROR_FILENAME_EXCED_RANGE},
      {"folder as source", dir_.Path("folder"), dir_.Path("f2"), ERROR_NOT_SUPPORTED},
  };
  for (UINT func : {FO_COPY, FO_MOVE}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " func " << func);
      // Confirmation is off, so the codes come from the checks on the paths and not from an answer
      // to a question.
      EXPECT_EQ(Run(func, List({c.from}), List({c.to}), kTransfer | FOF_NOCONFIRMATION), c.result);
      // Checked after moves too: a failed move must not have taken the source away.
      EXPECT_EQ(Read(source), "photo");
    }
  }
  // Two sources need a folder to go into; two targets are not one.
  std::string other = File("other.jpg", "other");
  EXPECT_EQ(Run(FO_COPY, List({source, other}), List({dir_.Path("x.jpg")}), kTransfer), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Run(FO_COPY, List({source}), List({dir_.Path("x.jpg"), dir_.Path("y.jpg")}), kTransfer),
            ERROR_INVALID_PARAMETER);
  EXPECT_NE(Run(FO_COPY, List({source}), "", kTransfer), 0);
  // Only the files set up by the test remain, so none of the failed calls made a target.
  EXPECT_EQ(Names(dir_.Path("")), (std::vector<std::string>{"folder", "other.jpg", "photo.jpg", "plain-file"}));
}

TEST_F(FileOperation, UnwritableFoldersRefuseCopiesAndMoves) {
  std::string source = File("locked/photo.jpg", "photo");
  // A folder no one can write to, root included.
  for (UINT func : {FO_COPY, FO_MOVE}) {
    EXPECT_NE(Run(func, List({source}), List({"/proc/self/photo.jpg"}), kTransfer), 0);
    EXPECT_EQ(Read(source), "photo");
  }
  // Root passes the mode bits set below, so the remaining checks would not hold for it.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  fs::create_directories(dir_.Path("closed"));
  // 0555 allows listing and entering a folder but not adding or removing entries.
  chmod(dir_.Path("closed").c_str(), 0555);
  chmod(dir_.Path("locked").c_str(), 0555);
  EXPECT_EQ(Run(FO_COPY, List({source}), List({dir_.Path("closed/x.jpg")}), kTransfer), ERROR_ACCESS_DENIED);
  // The target folder is writable here; the move is refused because taking the file out changes
  // its locked source folder.
  EXPECT_EQ(Run(FO_MOVE, List({source}), List({dir_.Path("x.jpg")}), kTransfer), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Read(source), "photo");
  // Entries can be removed only from a writable folder, so the modes are put back before the test
  // ends.
  chmod(dir_.Path("closed").c_str(), 0755);
  chmod(dir_.Path("locked").c_str(), 0755);
}

TEST_F(FileOperation, AFailedCopyLeavesNoPartialTarget) {
  // The process's memory file opens but cannot be read from its start: the copy fails after it began.
  std::string target = dir_.Path("copy.bin");
  EXPECT_NE(Run(FO_COPY, List({"/proc/self/mem"}), List({target}), kTransfer), 0);
  // Neither the target nor a temporary file may be left.
  EXPECT_TRUE(Names(dir_.Path("")).empty());
  // The same over an existing target leaves the old contents whole.
  WriteText(target, "old contents");
  // Confirmation is off so that the call goes past the replace question and reaches the failing
  // read.
  EXPECT_NE(Run(FO_COPY, List({"/proc/self/mem"}), List({target}), kTransfer | FOF_NOCONFIRMATION), 0);
  EXPECT_EQ(Read(target), "old contents");
  EXPECT_EQ(Names(dir_.Path("")), std::vector<std::string>{"copy.bin"});
}

TEST_F(FileOperation, MovesAcrossFileSystemsCopyThenRemoveTheSource) {
  struct stat shm, here;
  // A rename cannot cross devices, so differing device numbers are what force the move to copy the
  // file and then delete it.
  if (stat("/dev/shm", &shm) != 0 || stat(dir_.Path("").c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
      access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second file system";
  std::string source = "/dev/shm/zelmora-move-" + std::to_string(getpid()) + ".jpg";
  WriteText(source, "travels");
  EXPECT_EQ(Run(FO_MOVE, List({source}), List({dir_.Path("arrived.jpg")}), kTransfer), 0);
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(Read(dir_.Path("arrived.jpg")), "travels");
  // Only the finished file is in the folder, with no temporary beside it.
  EXPECT_EQ(Names(dir_.Path("")), std::vector<std::string>{"arrived.jpg"});
}

}  // namespace
