// The image list: the window of loaded textures around the current entry, its steps, selection and removal.
#include "app/image_manager.h"

#include <string>
#include <vector>

#include "engine/tests/graphics_fixture.h"

namespace {

class ImageManagerTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    list_.graphics = graphics_;
    list_.textureManager = manager_;
  }
  void TearDown() override {
    list_.Clear();
    GraphicsTest::TearDown();
  }

  // count small distinct PNG files img00.png ... in the fixture folder, added in order.
  void Fill(int count, unsigned windowSize) {
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "img%02d.png", i);
      std::string path = SaveImage(name, 2, 2, std::vector<uint32_t>(4, 0xFF000000u | unsigned(i)), D3DXIFF_PNG);
      ASSERT_TRUE(list_.AddFile(path.c_str()));
    }
    list_.windowSize = windowSize;
  }

  // The indices whose entries hold a texture.
  std::vector<size_t> Loaded() const {
    std::vector<size_t> loaded;
    for (size_t i = 0; i < list_.entries.size(); ++i)
      if (list_.entries[i].textureHandle) loaded.push_back(i);
    return loaded;
  }
  static std::vector<size_t> Range(size_t first, size_t last) {
    std::vector<size_t> r;
    for (size_t i = first; i <= last; ++i) r.push_back(i);
    return r;
  }
  // References held on all textures of the manager.
  int HeldReferences() const {
    int held = 0;
    for (const auto& [handle, texture] : manager_->handleMap) held += texture->referenceCount;
    return held;
  }
  void ExpectWindow(size_t first, size_t current, size_t last) {
    EXPECT_EQ(list_.WindowFirst(), first);
    EXPECT_EQ(list_.Current(), current);
    EXPECT_EQ(list_.WindowLast(), last);
    EXPECT_EQ(Loaded(), Range(first, last));
    EXPECT_EQ(HeldReferences(), int(last - first + 1));
  }

  cImageManager list_;
};

TEST_F(ImageManagerTest, WindowLoadsHalfTheSizeOnEachSideOfTheCurrentEntry) {
  struct Case {
    int count;
    unsigned windowSize;
    size_t at, first, last;
  };
  const Case cases[] = {
      {20, 5, 0, 0, 2},  {20, 5, 10, 8, 12}, {20, 5, 19, 17, 19},
      {20, 4, 10, 8, 12},  // an even size loads one more than its value
      {20, 9, 10, 6, 14}, {3, 9, 1, 0, 2},   {1, 5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " entries, window " << c.windowSize << ", at " << c.at);
    list_.Clear();
    Fill(c.count, c.windowSize);
    ASSERT_TRUE(list_.LoadWindowAt(c.at));
    ExpectWindow(c.first, c.at, c.last);
  }
}

TEST_F(ImageManagerTest, NothingLoadedUntilAWindowIsAndAtTheEndPosition) {
  EXPECT_EQ(list_.Current(), list_.End());
  Fill(6, 5);
  EXPECT_EQ(list_.Current(), list_.End());  // adding files loads nothing
  EXPECT_EQ(list_.WindowFirst(), list_.End());
  EXPECT_TRUE(Loaded().empty());
  EXPECT_FALSE(list_.Next());
  EXPECT_FALSE(list_.Previous());
  EXPECT_EQ(list_.RemoveCurrent(), 0);
  EXPECT_FALSE(list_.LoadWindowAt(list_.End()));
  EXPECT_EQ(list_.Current(), list_.End());
  EXPECT_EQ(list_.entries.size(), 6u);
}

TEST_F(ImageManagerTest, StepsMoveTheWindowOneEntryAtATime) {
  Fill(20, 5);
  ASSERT_TRUE(list_.LoadWindowAt(10));
  std::vector<int> handles;
  for (size_t i = 8; i <= 10; ++i) handles.push_back(list_.entries[i].textureHandle);
  // Someone else holds the picture of entry 9 too.
  const int shared = manager_->LoadTexture(graphics_, list_.entries[9].path, D3DFMT_A8R8G8B8, false);
  ASSERT_EQ(shared, handles[1]);
  for (int step = 0; step < 3; ++step) ASSERT_TRUE(list_.Next());
  EXPECT_EQ(list_.WindowFirst(), 11u);
  EXPECT_EQ(list_.Current(), 13u);
  EXPECT_EQ(list_.WindowLast(), 15u);
  EXPECT_EQ(Loaded(), Range(11, 15));
  // The pictures stepped past are gone at once, unless another holder keeps one.
  EXPECT_EQ(manager_->GetTexture(handles[0]), nullptr);
  EXPECT_EQ(manager_->GetTexture(handles[2]), nullptr);
  ASSERT_NE(manager_->GetTexture(shared), nullptr);
  EXPECT_EQ(manager_->GetTexture(shared)->referenceCount, 1);
  manager_->Release(shared);
  EXPECT_EQ(manager_->handleMap.size(), 6u);  // the window and the released picture that was shared

  // Walk to the end and past it, back to the start and past it: at most windowSize + 1 textures held.
  while (list_.Current() != 19) {
    ASSERT_TRUE(list_.Next());
    EXPECT_LE(HeldReferences(), 6);
    EXPECT_LE(manager_->handleMap.size(), 7u);  // nothing piles up behind the window
  }
  ExpectWindow(17, 19, 19);
  EXPECT_TRUE(list_.Next());  // the end is reached: nothing moves
  ExpectWindow(17, 19, 19);
  while (list_.Current() != 0) {
    ASSERT_TRUE(list_.Previous());
    EXPECT_LE(HeldReferences(), 6);
    EXPECT_LE(manager_->handleMap.size(), 7u);
  }
  ExpectWindow(0, 0, 2);
  EXPECT_TRUE(list_.Previous());
  ExpectWindow(0, 0, 2);
}

// Any mix of steps, jumps and removals keeps the window around the current entry, one reference per entry in
// it and none outside.
TEST_F(ImageManagerTest, MixedStepsJumpsAndRemovalsKeepTheWindowWhole) {
  for (unsigned windowSize : {3u, 4u, 5u, 9u}) {
    SCOPED_TRACE(testing::Message() << "window " << windowSize);
    list_.Clear();
    Fill(14, windowSize);
    const size_t half = windowSize / 2;
    ASSERT_TRUE(list_.LoadWindowAt(0));
    unsigned seed = 12345;
    for (int op = 0; op < 300 && !list_.entries.empty(); ++op) {
      seed = seed * 1103515245u + 12345u;
      const unsigned pick = (seed >> 16) % 10;
      SCOPED_TRACE(testing::Message() << "operation " << op << " kind " << pick);
      if (pick < 4) {
        ASSERT_TRUE(list_.Next());
      } else if (pick < 8) {
        ASSERT_TRUE(list_.Previous());
      } else if (pick == 8) {
        list_.ReleaseWindow();
        ASSERT_TRUE(list_.LoadWindowAt((seed >> 8) % list_.entries.size()));
      } else {
        list_.RemoveCurrent();
        if (list_.entries.empty()) break;
      }
      const size_t first = list_.WindowFirst(), current = list_.Current(), last = list_.WindowLast();
      ASSERT_LE(first, current);
      ASSERT_LE(current, last);
      ASSERT_LT(last, list_.End());
      EXPECT_LE(current - first, half);
      EXPECT_LE(last - current, half);
      // The window reaches as far as the list lets it.
      EXPECT_TRUE(current - first == half || first == 0 || last - first + 1 >= windowSize);
      EXPECT_EQ(Loaded(), Range(first, last));
      EXPECT_EQ(HeldReferences(), int(last - first + 1));
      for (size_t i = first; i <= last; ++i)
        EXPECT_EQ(manager_->GetTexture(list_.entries[i].textureHandle)->referenceCount, 1);
    }
  }
}

TEST_F(ImageManagerTest, StepsWithoutGraphicsDoNothing) {
  Fill(5, 5);
  ASSERT_TRUE(list_.LoadWindowAt(2));
  list_.graphics = nullptr;
  EXPECT_FALSE(list_.Next());
  EXPECT_FALSE(list_.Previous());
  EXPECT_FALSE(list_.Select(list_.entries[0].path, false));
  EXPECT_EQ(list_.Current(), 2u);
}

TEST_F(ImageManagerTest, SelectByPathOrByFileName) {
  const char* paths[] = {"/a/one.jpg", "C:\\b\\photo.JPG", "/c/b/photo.jpg", "plain.jpg", "/d/photo.jpg"};
  for (const char* p : paths) ASSERT_TRUE(list_.AddFile(p));
  struct Case {
    const char* path;
    bool byName;
    size_t expected;  // End() for no match
  };
  const size_t none = 5;
  const Case cases[] = {
      {"/z/a/photo.jpg", true, 2},   // the first entry of that file name, from another folder
      {"D:\\a\\photo.jpg", true, 2}, // either separator
      {"/z/PHOTO.jpg", true, none},  // case-sensitive
      {"plain.jpg", true, none},     // an argument without a separator never matches by name
      {"/q/plain.jpg", true, none},  // nor does an entry without one
      {"/d/photo.jpg", false, 4},    // the whole path
      {"/D/photo.jpg", false, none},
      {"/d/photo.jp", false, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(list_.Select(c.path, c.byName), c.expected != none);
    EXPECT_EQ(list_.Current(), c.expected);
    list_.ReleaseWindow();
  }
  EXPECT_FALSE(list_.Select(nullptr, false));
}

TEST_F(ImageManagerTest, UnreadableFilesStayInTheListWithoutATexture) {
  Fill(3, 5);
  ASSERT_TRUE(list_.AddFile(PathOf("broken.png").c_str()));  // an empty file
  ASSERT_TRUE(list_.AddFile("/no/such/folder/gone.png"));
  ASSERT_TRUE(list_.LoadWindowAt(4));
  EXPECT_EQ(list_.Current(), 4u);
  EXPECT_EQ(list_.entries[3].textureHandle, 0);
  EXPECT_EQ(list_.entries[4].textureHandle, 0);
  EXPECT_EQ(Loaded(), Range(2, 2));
  EXPECT_TRUE(list_.Previous());
  EXPECT_EQ(list_.Current(), 3u);
}

TEST_F(ImageManagerTest, RemovingTheCurrentEntryMovesToANeighbour) {
  struct Case {
    int count;
    size_t at;
    int direction;
    size_t newCurrentBefore;  // index before the removal of the entry that becomes current
  };
  const Case cases[] = {
      {10, 7, -1, 6},  // the window touches the end but not the start: back, although entries follow
      {10, 6, 1, 7},
      {10, 0, 1, 1},
      {10, 9, -1, 8},
      {3, 1, 1, 2},  // the window holds the whole list
      {3, 2, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " entries, at " << c.at);
    list_.Clear();
    Fill(c.count, 5);
    std::string expected = list_.entries[c.newCurrentBefore].path;
    ASSERT_TRUE(list_.LoadWindowAt(c.at));
    int removedHandle = list_.entries[c.at].textureHandle;
    EXPECT_EQ(list_.RemoveCurrent(), c.direction);
    EXPECT_EQ(manager_->GetTexture(removedHandle), nullptr);  // deleted outright
    ASSERT_EQ(list_.entries.size(), size_t(c.count - 1));
    ASSERT_NE(list_.Current(), list_.End());
    EXPECT_EQ(list_.entries[list_.Current()].path, expected);
    size_t current = list_.Current();
    ExpectWindow(list_.WindowFirst(), current, list_.WindowLast());
  }
}

TEST_F(ImageManagerTest, RemovingTheOnlyEntryEmptiesTheList) {
  Fill(1, 5);
  ASSERT_TRUE(list_.LoadWindowAt(0));
  EXPECT_EQ(list_.RemoveCurrent(), 0);
  EXPECT_TRUE(list_.entries.empty());
  EXPECT_EQ(list_.Current(), list_.End());
  EXPECT_TRUE(manager_->handleMap.empty());
}

TEST_F(ImageManagerTest, ReleaseAndClearDropEveryReferenceOnce) {
  Fill(12, 5);
  ASSERT_TRUE(list_.LoadWindowAt(6));
  list_.ReleaseWindow();
  EXPECT_EQ(list_.Current(), list_.End());
  EXPECT_EQ(HeldReferences(), 0);
  ASSERT_TRUE(list_.LoadWindowAt(1));
  EXPECT_EQ(HeldReferences(), 4);  // 0 to 3
  // A texture that someone else took after the list released it keeps that holder's reference through the
  // list's clear.
  int shared = manager_->LoadTexture(graphics_, list_.entries[6].path, D3DFMT_A8R8G8B8, false);
  ASSERT_NE(shared, 0);
  list_.windowSize = 7;
  list_.Clear();
  EXPECT_EQ(list_.windowSize, 5u);
  EXPECT_TRUE(list_.entries.empty());
  EXPECT_EQ(HeldReferences(), 1);
  EXPECT_EQ(manager_->GetTexture(shared)->referenceCount, 1);
}

}  // namespace
