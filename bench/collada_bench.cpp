// Loading a 200,000-triangle COLLADA document against libxml2's text reader walking the same file alone,
// the limit of the loader's reading half.
#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "models/scene/collada/dae.h"
#include "models/scene/model.h"
#include "tools/fixture_file.h"

namespace {

// Builds a synthetic COLLADA text once, writes it to a fixture folder, then times a bare libxml2
// walk and a full scene load of it. Both benchmarks take the path and byte count from one static
// Setup, made on first use before a timed loop starts. Both report bytes over the same size, so
// their rates compare directly. The loader works through globals: g_renderContext points into the
// Setup, and g_sceneModel must point at a live model during a load.
constexpr int kColumns = 1000, kRows = 100;  // cells; two triangles each
constexpr int kTriangles = 2 * kColumns * kRows;

// A height field with a normal and a texture coordinate per corner, as one triangles element with three
// indices per vertex, placed by a visual scene and lit by one material.
std::string BuildDocument() {
  // A grid has one more corner than cells per axis: 1001 x 101 = 101,101 corners.
  const int w = kColumns + 1, corners = w * (kRows + 1);
  std::string positions, normals, uvs;
  char number[64];
  for (int y = 0; y <= kRows; ++y) {
    for (int x = 0; x <= kColumns; ++x) {
      const float h = std::sin(x * 0.05f) * std::cos(y * 0.07f) * 20.0f;
      std::snprintf(number, sizeof number, "%d %d %.6g ", x, y, h);
      positions += number;
      std::snprintf(number, sizeof number, "%.6g %.6g 1 ", -std::cos(x * 0.05f), std::sin(y * 0.07f));
      normals += number;
      std::snprintf(number, sizeof number, "%.6g %.6g ", x / float(kColumns), y / float(kRows));
      uvs += number;
    }
  }
  std::string p;
  // An upper bound: three corners per triangle, three indices per corner, at most six digits (the
  // last is 101100) and a space. Appending therefore never reallocates.
  p.reserve(size_t(kTriangles) * 3 * 3 * 7);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      // Corner indices run row by row. Cell (0, 0) gives a = 0, b = 1, c = 1002, d = 1001, hence
      // triangles 0 1 1002 and 0 1002 1001.
      const int a = y * w + x, b = a + 1, c = a + w + 1, d = a + w;
      for (int i : {a, b, c, a, c, d}) {
        const std::string s = std::to_string(i);
        // The three arrays run in parallel, so one number serves offsets 0, 1 and 2.
        p += s + ' ' + s + ' ' + s + ' ';
      }
    }
  }
  // The float_array counts single floats, the accessor whole elements: 101,101 positions of stride
  // 3 are 303,303 floats.
  auto source = [](const std::string& id, const std::string& values, int count, int stride) {
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-a\" count=\"" + std::to_string(count * stride) +
           "\">" + values + "</float_array><technique_common><accessor source=\"#" + id + "-a\" count=\"" +
           std::to_string(count) + "\" stride=\"" + std::to_string(stride) + "\"/></technique_common></source>\n";
  };
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA version=\"1.4.1\">\n"
         "<asset><up_axis>Z_UP</up_axis></asset>\n"
         "<library_effects><effect id=\"fx\"><profile_COMMON><technique sid=\"c\"><phong><diffuse><color>0.8 0.7 0.6 1"
         "</color></diffuse></phong></technique></profile_COMMON></effect></library_effects>\n"
         "<library_materials><material id=\"m\"><instance_effect url=\"#fx\"/></material></library_materials>\n"
         "<library_geometries><geometry id=\"g\"><mesh>\n" +
         source("pos", positions, corners, 3) + source("nrm", normals, corners, 3) + source("uv", uvs, corners, 2) +
         "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>\n<triangles material=\"s\" count=\"" +
         std::to_string(kTriangles) +
         "\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><input semantic=\"NORMAL\" source=\"#nrm\" "
         "offset=\"1\"/><input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"2\" set=\"0\"/>\n<p>" + p +
         "</p></triangles></mesh></geometry></library_geometries>\n"
         "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"field\"><instance_geometry url=\"#g\">"
         "<bind_material><technique_common><instance_material symbol=\"s\" target=\"#m\"/></technique_common>"
         "</bind_material></instance_geometry></node></visual_scene></library_visual_scenes>\n"
         "<scene><instance_visual_scene url=\"#vs\"/></scene>\n</COLLADA>\n";
}

struct Setup {
  tools::FixtureDir dir;
  std::string path;
  size_t size = 0;
  sRenderContext context{nullptr, nullptr};
  Setup() {
    const std::string text = BuildDocument();
    size = text.size();
    path = dir.Write("field.dae", std::vector<uint8_t>(text.begin(), text.end()));
    g_renderContext = &context;
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void BM_XmlReaderWalk(benchmark::State& state) {
  Setup& setup = TheSetup();
  for (auto _ : state) {
    // The index list is one text node of over ten million characters; XML_PARSE_HUGE lifts
    // libxml2's limit on such a node.
    xmlTextReaderPtr reader = xmlReaderForFile(setup.path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    size_t textBytes = 0;
    while (xmlTextReaderRead(reader) == 1) {
      if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_TEXT) {
        const xmlChar* value = xmlTextReaderConstValue(reader);
        // Adds one per text node that has a value, not its length; the sum only keeps the fetch
        // from being optimised away.
        textBytes += value ? 1 : 0;
      }
    }
    xmlFreeTextReader(reader);
    benchmark::DoNotOptimize(textBytes);
    // SetBytesProcessed replaces the total, so the previous value is added back in.
    state.SetBytesProcessed(state.bytes_processed() + int64_t(setup.size));
  }
}

void BM_LoadCollada(benchmark::State& state) {
  Setup& setup = TheSetup();
  for (auto _ : state) {
    COLLADA::cModelDAE model;
    g_sceneModel = &model;
    // Comparing the triangle total keeps a partial load from passing as a fast one.
    if (!LoadSceneModel(setup.path.c_str()) || model.triangleTotal != unsigned(kTriangles))
      state.SkipWithError("cannot load");
    // Cleared before the model leaves scope, so the global never points at a destroyed object.
    g_sceneModel = nullptr;
    state.SetBytesProcessed(state.bytes_processed() + int64_t(setup.size));
  }
}

}  // namespace

BENCHMARK(BM_XmlReaderWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCollada)->Unit(benchmark::kMillisecond);
