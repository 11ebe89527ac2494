// An album of 1,000 JPEGs (1024 x 768) in the library browser: the time to show its first page (the folder
// scanned for its count and first picture, the page of a 5 x 5 grid built), and the time to load every one of
// its thumbnails when its pictures are paged through on the favourite page, one cell per frame after the first.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "app/browser_globals.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "browser/album_scan.h"
#include "browser/browser_frame.h"
#include "browser/page_turning.h"
#include "browser/pages.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/texture_manager.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "tools/fixture_file.h"
#include "tools/plain_window.h"

namespace {

constexpr UINT kPhotoWidth = 1024, kPhotoHeight = 768;
constexpr int kPhotos = 1000;

struct Setup {
  HWND window = nullptr;
  cGraphics graphics;
  cTextureManager manager;
  cMessageQueue queue;
  cFont font;
  tools::FixtureDir dir;
  std::string folder;
  bool ready = false;

  Setup() {
    window = tools::MakePlainWindow("ZelmoraBrowserBench", 1024, 768);
    g_graphics = &graphics;
    g_textureManager = &manager;
    g_messageQueue = &queue;
    g_mainWindow = window;
    if (!window || !graphics.CreateDevice(window, 0, 0, &manager) || !font.Create("宋体", 12, false)) return;
    g_font12 = g_font18 = g_fontArial14 = &font;
    g_clientRect = RECT{0, 0, 1024, 768};
    g_clientWidth = 1024;
    g_clientHeight = 768;
    folder = dir.Path("album") + "/";
    std::filesystem::create_directories(folder);
    std::strncpy(g_programFolder, dir.Path("").c_str(), sizeof g_programFolder - 1);
    std::strncpy(g_skinFolder, (dir.Path("") + "/gui/").c_str(), sizeof g_skinFolder - 1);
    const std::string first = folder + "photo0000.jpg";
    if (!bench::WriteJpeg(graphics.device, first, kPhotoWidth, kPhotoHeight)) return;
    for (int i = 1; i < kPhotos; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "photo%04d.jpg", i);
      bench::CopyFile(first, folder + name);
    }
    g_libRows = g_libCols = 5;
    g_itemsPerPage = 25;
    g_albums = new sAlbumList;
    g_modelFavourites = new sEntryList;
    g_imageHistory = new sEntryList;
    g_modelHistory = new sEntryList;
    ready = true;
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void Drain() {
  CloseLibraryBrowser();
  g_textureManager->Clear();
}

void BM_ShowFirstAlbumPage(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) {
    state.SkipWithError("no device or no JPEG writer");
    return;
  }
  for (auto _ : state) {
    g_albums->clear();
    g_albums->push_back(sAlbum{"1000 photos", s.folder, 0, 0.0f});
    ScanAlbumFolder(&g_albums->back(), 0, false);  // the start-up count
    OpenLibraryBrowser();                           // the bar and the first page
    benchmark::DoNotOptimize(g_albumPage);
    state.PauseTiming();
    if (g_albums->back().imageCount != kPhotos) state.SkipWithError("miscounted");
    Drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShowFirstAlbumPage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadEveryThumbnail(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) {
    state.SkipWithError("no device or no JPEG writer");
    return;
  }
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g_favourites = new sEntryList;
    for (int i = 0; i < kPhotos; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "photo%04d.jpg", i);
      g_favourites->push_back(sListEntry{name, s.folder + name});
    }
    OpenLibraryBrowser();
    state.ResumeTiming();
    CloseAlbumPage();
    ShowFavouritePage();  // the first page, its 25 pictures at once
    frames = 0;
    for (;;) {
      while (g_thumbnailsLoading) {
        LoadNextFavouriteThumbnail();  // one cell per frame
        ++frames;
      }
      if (g_pageIndex >= g_pageCount - 1) break;
      TurnFavouritePage(g_favouritePage, g_favourites, true);
    }
    state.PauseTiming();
    Drain();
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
  state.counters["thumbnails"] = kPhotos;
}
BENCHMARK(BM_LoadEveryThumbnail)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
