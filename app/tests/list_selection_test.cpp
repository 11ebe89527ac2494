// Selections in the image file list and the model list, and a new thumbnail count: what they refresh, what they
// leave alone, and lists that are missing, empty or emptied while selected.
#include "app/list_selection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/document_globals.h"
#include "app/documents.h"
#include "app/helpers.h"
#include "app/image_manager.h"
#include "app/list_files.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/tests/viewer_widgets.h"
#include "app/viewer_frame.h"
#include "codecs/png.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "tools/fixture_file.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/list_box.h"

namespace {

// Gives each test two list boxes, one for image files and one for models, with empty history and
// favourites lists and a hidden message window. MakeImageList then builds an image list whose
// entries match the items of the file list by index, and the tests call the selection handlers
// directly. What the handlers touch is global state, so SetUp and TearDown create, save and
// restore it around each test.
class ListSelectionTest : public ViewerWidgetsTest {
 public:
  void SetUp() override {
    // Comes first because AddList needs the graphics object, the font and the two containers,
    // which this class does not create itself.
    ViewerWidgetsTest::SetUp();
    fileList_ = AddList(g_fileListContainer, 0x700, 0x2003);
    modelList_ = AddList(g_modelListContainer, 0x701, 0x200d);
    g_imageHistory = new sEntryList;
    g_modelFavourites = new sEntryList;
    g_feedbackWindow = new cUiWindow;
    g_feedbackWindow->SetVisible(false);
    // The thumbnail count and the history option are changed by tests, so their values are kept
    // here and put back in TearDown.
    savedCount_ = g_thumbnailCount;
    savedKeep_ = g_keepHistory;
    g_keepHistory = true;
  }
  void TearDown() override {
    // Has to run while the file list box still exists, since it clears that box; the base class
    // therefore tears down last.
    TearDownImageList();
    delete g_imageHistory;
    g_imageHistory = nullptr;
    delete g_modelFavourites;
    g_modelFavourites = nullptr;
    delete g_feedbackWindow;
    g_feedbackWindow = nullptr;
    g_thumbnailCount = savedCount_;
    g_keepHistory = savedKeep_;
    g_documentKind = kDocNone;
    ViewerWidgetsTest::TearDown();
  }
  cUiListBox* AddList(cUiContainer* container, int id, int containerId) {
    cUiListBox* list = CreateUiListBox(id);
    // EXPECT is used in these helpers because the ASSERT macros return without a value and so work
    // only in functions returning void.
    EXPECT_TRUE(list->Create(g_graphics, g_font12, nullptr, nullptr, nullptr, true, false));
    list->selectionMode = 0;
    EXPECT_TRUE(container->AddChild(list));
    container->Register(containerId, 1);
    return list;
  }
  // A PNG of w x h pixels in the fixture folder.
  std::string Picture(const std::string& name, int w, int h) {
    // One opaque colour fills the picture, as the tests look at sizes and handles and not at
    // pixels. At 32 bits a pixel, a row takes w * 4 bytes, the stride passed to SavePng.
    std::vector<uint32_t> rows(size_t(w) * size_t(h), 0xFF336699);
    BITMAPINFOHEADER header{};
    header.biWidth = w;
    header.biHeight = h;
    header.biBitCount = 32;
    const std::string path = dir_.Path(name);
    EXPECT_TRUE(SavePng(path.c_str(), &header, rows.data(), w * 4));
    return path;
  }
  // An image list of `count` pictures i x 2 + 4 wide, the window loaded from first to last round current, and the
  // file list holding one item per entry with `selected` selected.
  void MakeImageList(int count, int first, int current, int last, int selected, unsigned window = 5) {
    // Widths grow with the index, so a size tells which picture is shown: entry 0 is 4 wide, entry
    // 1 is 6 and entry 2 is 8, all 3 high. The range from first to last is inclusive, and entries
    // outside it keep handle 0, meaning not loaded.
    g_imageManager = new cImageManager;
    g_imageManager->graphics = g_graphics;
    g_imageManager->textureManager = g_textureManager;
    g_imageManager->windowSize = window;
    for (int i = 0; i < count; ++i) {
      const std::string path = Picture("picture" + std::to_string(i) + ".png", i * 2 + 4, 3);
      // Each entry needs its own path that outlives this loop; TearDownImageList frees it with
      // delete[], so it must come from new[].
      char* copy = new char[path.size() + 1];
      std::memcpy(copy, path.c_str(), path.size() + 1);
      const int handle = i >= first && i <= last
                             ? g_textureManager->LoadTexture(g_graphics, copy, D3DFMT_A8R8G8B8, false)
                             : 0;
      g_imageManager->entries.push_back(sImageEntry{handle, copy});
      // The item's number is the index of its entry, which is how a selection in the box is traced
      // back to a picture.
      fileList_->AddItem(("picture" + std::to_string(i)).c_str(), i);
    }
    g_imageManager->firstLoaded = cImageManager::Position(first);
    g_imageManager->current = cImageManager::Position(current);
    g_imageManager->lastLoaded = cImageManager::Position(last);
    fileList_->SetSelection(selected);
    g_documentKind = kDocImage;
  }
  // The paths were made here, so the list is emptied before it goes.
  void TearDownImageList() {
    // The check allows a second call, which happens when a test has already cleaned up and
    // TearDown does so again.
    if (g_imageManager) {
      for (sImageEntry& e : g_imageManager->entries) delete[] e.path;
      g_imageManager->entries.clear();
      delete g_imageManager;
      g_imageManager = nullptr;
    }
    // Items left behind would put the next MakeImageList out of step, because it appends and
    // expects item i to sit at position i.
    fileList_->Clear();
    g_currentImage = nullptr;
  }
  cTexture* TextureOf(int entry) {
    return g_textureManager->GetTexture(g_imageManager->entries[size_t(entry)].textureHandle);
  }

  tools::FixtureDir dir_;
  cUiListBox* fileList_ = nullptr;
  cUiListBox* modelList_ = nullptr;
  // Set only by the case that takes the container away; null means that there is nothing to put
  // back.
  cUiContainer* savedFileList_ = nullptr;
  int savedCount_ = 5;
  bool savedKeep_ = true;
};

TEST_F(ListSelectionTest, SelectingTheCurrentFileAgainRefreshesWithoutReloading) {
  MakeImageList(4, 0, 2, 3, 2);
  const int handle = g_imageManager->entries[2].textureHandle;
  ASSERT_NE(handle, 0);
  // Deliberately wrong values, so that the refresh has to replace them. Entry 2 is 2 * 2 + 4 = 8
  // pixels wide.
  g_imageWidth = g_imageHeight = 1;
  g_imageFileSizeKb = 0;
  OnImageListSelect(nullptr);
  EXPECT_EQ(g_imageManager->current, 2u);
  // An unchanged handle shows that the picture was not loaded again.
  EXPECT_EQ(g_imageManager->entries[2].textureHandle, handle);
  EXPECT_EQ(g_currentImage, TextureOf(2));
  EXPECT_EQ(g_imageWidth, 8);
  EXPECT_EQ(g_imageHeight, 3);
  const char* path = g_imageManager->entries[2].path;
  EXPECT_FLOAT_EQ(g_imageFileSizeKb, float(QueryFileSize(path)) / 1024.0f);
  EXPECT_GT(g_imageFileSizeKb, 0.0f);
  ASSERT_FALSE(g_imageHistory->empty());
  EXPECT_EQ(g_imageHistory->back().path, path);
  // The history gets the file name without its extension, and its full path as the key.
  EXPECT_EQ(g_imageHistory->back().name, "picture2");
}

TEST_F(ListSelectionTest, AFileThatCouldNotBeLoadedLeavesNoStalePicture) {
  // Entry 1 is current but its file is no picture; the picture shown before belonged to entry 0. Selecting it
  // again, or a new thumbnail count that reloads the window round it, shows it as 1 x 1.
  const struct {
    const char* what;
    void (*act)();
  } cases[] = {
      {"selected again", [] { OnImageListSelect(nullptr); }},
      {"thumbnail count",
       [] {
         // The window was made 5 wide, so a count of 3 is a real change and forces a reload round
         // the current entry.
         g_thumbnailCount = 3;
         SetThumbnailCount();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeImageList(3, 0, 1, 2, 1);
    // The picture goes from the texture cache too, or the broken file would never be read again.
    g_textureManager->DeleteTexture(g_imageManager->entries[1].textureHandle);
    // With handle 0 and a file that is no longer a picture, the entry counts as unloaded and a new
    // attempt must fail.
    g_imageManager->entries[1].textureHandle = 0;
    dir_.Write("picture1.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    // Sets up the stale state: entry 0 is on show with its width of 4 while entry 1 is current.
    g_currentImage = TextureOf(0);
    g_imageWidth = 4;
    c.act();
    EXPECT_EQ(g_currentImage, nullptr);
    EXPECT_EQ(g_imageWidth, 1);
    EXPECT_EQ(g_imageHeight, 1);
    // Each case needs a fresh list, which also writes picture1.png anew over the broken text.
    TearDownImageList();
  }
}

TEST_F(ListSelectionTest, SelectionsWithoutAnEntryChangeNothing) {
  const struct {
    const char* what;
    // Each function breaks one link between the selection and its entry, after a valid list has
    // been built. They take the fixture as a parameter because a lambda that captures can't become
    // a plain function pointer.
    void (*arrange)(ListSelectionTest*);
  } cases[] = {
      {"no selection", [](ListSelectionTest* t) { t->fileList_->selectedIndex = -1; }},
      {"list emptied while selected", [](ListSelectionTest* t) { t->fileList_->Clear(); }},
      {"item without its entry",
       [](ListSelectionTest* t) {
         // The number 99 lies far outside the three entries, so an index taken from this item must
         // be checked before it is used.
         t->fileList_->AddItem("stray", 99);
         t->fileList_->SetSelection(t->fileList_->Count() - 1);
       }},
      {"no image list",
       [](ListSelectionTest* t) {
         // TearDownImageList clears whatever box fileList_ points to. Swapping in a spare lets it
         // remove the image list while the real box keeps its items and its selection.
         cUiListBox* list = t->fileList_;
         t->fileList_ = CreateUiListBox(0);  // a spare, so that the list's items stay for the test
         t->TearDownImageList();
         delete t->fileList_;
         t->fileList_ = list;
       }},
      {"no file list container",
       [](ListSelectionTest* t) {
         t->savedFileList_ = g_fileListContainer;
         g_fileListContainer = nullptr;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeImageList(3, 0, 1, 2, 1);
    // Fetched before the case is arranged, since TextureOf needs the image list that one case
    // removes. Afterwards the pointer is merely compared.
    cTexture* shown = TextureOf(1);
    c.arrange(this);
    // Must follow the arrangement, because TearDownImageList sets the current image to null.
    g_currentImage = shown;
    const size_t history = g_imageHistory->size();
    OnImageListSelect(nullptr);
    SetThumbnailCount();
    EXPECT_EQ(g_currentImage, shown);
    EXPECT_EQ(g_imageHistory->size(), history);
    // Put back before the next case, which would otherwise run without a container as well.
    if (savedFileList_) g_fileListContainer = savedFileList_;
    savedFileList_ = nullptr;
    TearDownImageList();
  }
}

TEST_F(ListSelectionTest, AMissingFavouriteModelShowsTheMessageAndKeepsTheDocument) {
  // This file exists but is no model, while gone.3ds is never written, so the two cases fail for
  // different reasons and must end in the same message.
  const std::string text = dir_.Write("notes.txt", {'x'});
  const struct {
    const char* what;
    std::string path;
  } cases[] = {{"deleted file", dir_.Path("gone.3ds")}, {"not a model", text}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_modelFavourites->assign({sListEntry{"model", c.path}});
    modelList_->Clear();
    // Item number 0 points at the single favourite assigned above.
    modelList_->AddItem("model", 0);
    modelList_->SetSelection(0);
    // A kind set beforehand shows whether a failed load disturbs the open document.
    g_documentKind = kDocFrameModel;
    g_feedbackWindow->SetVisible(false);
    g_feedbackWindow->SetText(nullptr);
    OnModelListSelect(nullptr);
    EXPECT_TRUE(g_feedbackWindow->IsVisible());
    ASSERT_NE(g_feedbackWindow->GetText(), nullptr);
    EXPECT_STREQ(g_feedbackWindow->GetText(), "打开模型文件出错，资源不存在或格式不支持！^_^");
    EXPECT_EQ(g_documentKind, kDocFrameModel);
  }
  // Without a selection nothing happens; an item whose favourite has gone names no model either.
  g_feedbackWindow->SetVisible(false);
  modelList_->selectedIndex = -1;
  OnModelListSelect(nullptr);
  EXPECT_FALSE(g_feedbackWindow->IsVisible());
  // The box still holds its item, but the favourite it points to is gone. This counts as a model
  // that cannot be opened and so shows the message, whereas no selection at all stays silent.
  g_modelFavourites->clear();
  modelList_->SetSelection(0);
  OnModelListSelect(nullptr);
  EXPECT_TRUE(g_feedbackWindow->IsVisible());
  EXPECT_EQ(g_documentKind, kDocFrameModel);
}

TEST_F(ListSelectionTest, AThumbnailCountOfThreeTakesTheSurplusCellsAway) {
  // Twenty pictures with a window of nine round entry 10, so entries 6 to 14 are loaded.
  MakeImageList(20, 6, 10, 14, 10, 9);
  g_thumbnailCount = 3;
  g_stripContainer = new cUiContainer;
  // The strip shows pictures that others hold.
  const int picture = g_textureManager->LoadTexture(g_graphics, Picture("held.png", 2, 2).c_str(), D3DFMT_A8R8G8B8,
                                                    false);
  ASSERT_NE(picture, 0);
  // Each of the nine cells is a pair: a background and a button whose id is 1000 lower. Both
  // halves have to go together.
  for (int k = 0; k < 9; ++k) {
    cUiWindow* background = CreateUiWidget(kUiTypeWindow, 66537 + k);
    ASSERT_TRUE(g_stripContainer->AddChild(background));
    cUiButton* cell = CreateUiButton(65537 + k);
    ASSERT_TRUE(cell->Create(g_graphics, nullptr, nullptr, nullptr, nullptr, false, false));
    ASSERT_TRUE(g_stripContainer->AddChild(cell));
    cell->SetOverlayTexture(picture);
  }
  SetThumbnailCount();
  EXPECT_EQ(g_imageManager->windowSize, 3u);
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    // Cells go from the end: those numbered 0 to 2 stay and 3 to 8 are removed, which the
    // comparison with k < 3 covers for both outcomes.
    EXPECT_EQ(g_stripContainer->FindAnyChild(65537 + k) != nullptr, k < 3);
    EXPECT_EQ(g_stripContainer->FindAnyChild(66537 + k) != nullptr, k < 3);
  }
  ASSERT_NE(g_textureManager->GetTexture(picture), nullptr);
  // The picture was loaded once, and its count must still be 1 after six cells showing it have
  // gone. Removing a cell therefore must not release a picture it does not own.
  EXPECT_EQ(g_textureManager->GetTexture(picture)->referenceCount, 1);
  for (int k = 0; k < 3; ++k) g_stripContainer->FindAnyChild(65537 + k)->SetOverlayTexture(0);

  // The same count again changes nothing.
  const size_t widgets = g_stripContainer->widgets.size();
  SetThumbnailCount();
  EXPECT_EQ(g_stripContainer->widgets.size(), widgets);
  EXPECT_EQ(g_imageManager->windowSize, 3u);
}

}  // namespace
