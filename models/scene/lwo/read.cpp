// LightWave readers: big-endian primitives, vertex maps and point splitting, and the chunks of LWOB, LWO2 and
// LXOB forms (layers, points, polygons, tags, vertex maps, envelopes).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "models/scene/lwo/lwo.h"
#include "models/scene/lwo/chunks.h"

namespace LWO {

namespace {

// ReadString cuts stored text at this length but still consumes the whole string, so the reader
// stays in step with the file.
constexpr size_t kMaxStoredString = 1023;
// Detail polygons nested deeper than this are passed over.
constexpr int kMaxDetailDepth = 64;

}  // namespace

// Faces.

sFace::sFace(sFace&& other) noexcept { *this = std::move(other); }

// Takes over the index array and leaves the other face null with zero corners, so only one of the
// two ever frees it. The self test comes first because the delete would otherwise destroy the
// array about to be taken. The move constructor also runs through here, so a fresh face must start
// with a null pointer.
sFace& sFace::operator=(sFace&& other) noexcept {
  if (this == &other) return *this;
  delete[] indices;
  indices = other.indices;
  indexCount = other.indexCount;
  other.indices = nullptr;
  other.indexCount = 0;
  surfaceTag = other.surfaceTag;
  smoothingGroup = other.smoothingGroup;
  polygonType = other.polygonType;
  return *this;
}

// Vertex maps.

void sVertexMap::Resize(int count) {
  // Allocates once only: a map that already has storage keeps its values, and later growth goes
  // through Extend. A second chunk for the same map therefore adds to the first instead of
  // clearing it.
  if (!values.empty() || count <= 0) return;
  values.assign(size_t(count) * size_t(dimension), 0.0f);
  hasValue.assign(size_t(count), false);
  stamps.assign(size_t(count), 0);
}

void sVColorChannel::Resize(int count) {
  // Must be noted before the base call, after which a new map and an old one can no longer be told
  // apart.
  const bool wasEmpty = values.empty();
  sVertexMap::Resize(count);
  if (!wasEmpty || dimension < 4) return;
  // The fourth component of a new map starts at 1 where the others start at 0. Existing maps are
  // left alone, so values already read are not overwritten.
  for (int v = 0; v < count; ++v) values[size_t(v) * size_t(dimension) + 3] = 1.0f;
}

// Grows the three parallel arrays together and never shrinks them. New entries have no value and
// stamp 0, which any chain write beats, since the clock is advanced before each use.
void sVertexMap::Extend(int count) {
  if (count <= Size()) return;
  values.resize(size_t(count) * size_t(dimension), 0.0f);
  hasValue.resize(size_t(count), false);
  stamps.resize(size_t(count), 0);
}

// Appends one entry holding a's values, or zeros when a lies beyond the map. The new entry counts
// as having no value of its own although it carries the copy, while a counts as having one. Both
// get fresh stamps, so chain writes made earlier no longer decide either of them.
void sVertexMap::DuplicateVertex(int a) {
  if (values.empty() || a < 0) return;
  const size_t d = size_t(dimension);
  const size_t at = values.size();
  // The room is made before any iterator is taken, because growing the vector can move its
  // storage.
  values.resize(at + d, 0.0f);
  if (a < Size()) {
    std::copy_n(values.begin() + long(size_t(a) * d), d, values.begin() + long(at));
    hasValue[size_t(a)] = true;
    stamps[size_t(a)] = ++clock;
  }
  hasValue.push_back(false);
  stamps.push_back(++clock);
}

float sVertexMap::Value(int vertex, int component) const {
  // A map may be shorter than the point list, so a vertex it does not reach reads as 0.
  if (vertex < 0 || vertex >= Size() || component >= dimension) return 0.0f;
  return values[size_t(vertex) * size_t(dimension) + size_t(component)];
}

void cModelLWO::DuplicateVertexInMaps(sLayer* layer, int a, int q) {
  for (auto& map : layer->uvMaps) {
    if (map->values.empty()) continue;
    // The copy must land at q's own place even when the map was made before the latest points.
    map->Extend(q);
    // Chain writes are applied lazily, so a's stored value may be out of date. It has to be
    // settled before the copy, or the new point would inherit the old value.
    SettleVertex(layer, map.get(), a);
    map->DuplicateVertex(a);
  }
}

namespace {

// The chain write that decides vertex p of the map, or none when its own value is the later one.
const sVertexMap::sChainWrite* DecidingChainWrite(const sLayer* layer, const sVertexMap* map, int p) {
  // Writes are kept per chain under the chain's first point, so p is first translated to its
  // origin.
  if (map->chainWrites.empty() || p < 0 || size_t(p) >= layer->splitOrigin.size()) return nullptr;
  const auto chain = map->chainWrites.find(layer->splitOrigin[size_t(p)]);
  if (chain == map->chainWrites.end()) return nullptr;
  // SetVertexMapValue keeps this list ascending in start and in time at once, which the binary
  // search below depends on.
  const std::vector<sVertexMap::sChainWrite>& writes = chain->second;
  // The last write that starts at or before p is also the latest of those.
  auto after = std::upper_bound(writes.begin(), writes.end(), p,
                                [](int point, const sVertexMap::sChainWrite& w) { return point < w.start; });
  // Every write starts after p, so none of them covers it.
  if (after == writes.begin()) return nullptr;
  const sVertexMap::sChainWrite& write = *(after - 1);
  // Write times and stamps come from the same clock of the map and can be compared directly. With
  // writes starting at 3 (time 5) and 10 (time 8), point 7 falls to the first; if its own stamp is
  // 6, its own value is later and null is returned.
  const uint64_t own = p < map->Size() ? map->stamps[size_t(p)] : 0;
  return write.time > own ? &write : nullptr;
}

// The stored flag alone is not enough while chain writes are pending, because a point covered by
// one has a value that is not yet in its own entry.
bool MapHasValue(const sLayer* layer, const sVertexMap* map, int p) {
  return DecidingChainWrite(layer, map, p) != nullptr || map->HasValue(p);
}

}  // namespace

// Copies the pending chain write that decides p into p's own entry. Does nothing when p's own
// value is later or when the map does not reach p, so callers extend the map first.
void cModelLWO::SettleVertex(const sLayer* layer, sVertexMap* map, int p) {
  const sVertexMap::sChainWrite* write = DecidingChainWrite(layer, map, p);
  if (!write || p >= map->Size()) return;
  const size_t d = size_t(map->dimension);
  // A chain write holds at most four components; any further ones keep what the vertex had.
  std::copy_n(write->values, std::min<size_t>(d, 4), map->values.begin() + long(size_t(p) * d));
  map->hasValue[size_t(p)] = true;
  // The write's own time is kept instead of a new tick. Settling again then finds nothing newer,
  // and a later write still compares correctly.
  map->stamps[size_t(p)] = write->time;
}

// Applies all pending chain writes and drops them. After this Value and HasValue can be used
// directly, without looking at the chains.
void cModelLWO::SettleMaps(sLayer* layer) {
  for (auto& map : layer->uvMaps) {
    for (const auto& [origin, writes] : map->chainWrites) {
      if (writes.empty()) continue;
      // SettleVertex passes over points outside the map, so the map must first cover every point
      // of the layer.
      map->Extend(int(layer->points.size()));
      // The writes ascend by start, so the first one has the lowest start and no point earlier in
      // the chain is covered. The walk ends at the -1 of the last point.
      for (int point = writes.front().start; point >= 0; point = layer->duplicates[size_t(point)])
        SettleVertex(layer, map.get(), point);
    }
    map->chainWrites.clear();
  }
}

// Names are compared exactly, including case. The returned pointer survives later additions
// because the list owns each map through its own pointer. A new map has no storage until Resize or
// Extend.
sUVChannel* cModelLWO::FindOrAddUVChannel(sLayer* layer, const std::string& name) {
  for (auto& map : layer->uvMaps) {
    if (map->name == name) return map.get();
  }
  layer->uvMaps.push_back(std::make_unique<sUVChannel>());
  layer->uvMaps.back()->name = name;
  return layer->uvMaps.back().get();
}

// Appends q to the end of p's chain without walking it. The tail is kept current only at the
// chain's origin. With ten file points, splitting 2 gives 2 -> 10; splitting 10 then finds origin
// 2 and its tail 10, and gives 2 -> 10 -> 11.
void cModelLWO::LinkDuplicateVertex(sLayer* layer, int p, int q) {
  const int origin = layer->splitOrigin[size_t(p)];
  layer->duplicates[size_t(layer->splitTail[size_t(origin)])] = q;
  layer->splitTail[size_t(origin)] = q;
}

// Sets the value of p and of all points after it in its split chain. The last point of a chain is
// written directly; otherwise one chain write stands for the whole run, so long chains are not
// walked for each value. The caller supplies as many floats as the map has components.
void cModelLWO::SetVertexMapValue(sLayer* layer, sVertexMap* map, int p, const float* values) {
  const size_t d = size_t(map->dimension);
  // A map made before later points grows to hold them.
  if (p >= map->Size()) map->Extend(int(layer->points.size()));
  if (size_t(p) >= layer->duplicates.size() || layer->duplicates[size_t(p)] < 0) {
    // The last point of its chain: the value is its own.
    map->hasValue[size_t(p)] = true;
    std::copy_n(values, d, map->values.begin() + long(size_t(p) * d));
    map->stamps[size_t(p)] = ++map->clock;
    return;
  }
  // Writes of the chain that start at or after p are wholly covered by this one.
  std::vector<sVertexMap::sChainWrite>& writes = map->chainWrites[layer->splitOrigin[size_t(p)]];
  while (!writes.empty() && writes.back().start >= p) writes.pop_back();
  // With writes starting at 3 and 10, a new one at 7 has just removed the one at 10, leaving 3 and
  // 7. The older write still decides the points from 3 up to 7.
  sVertexMap::sChainWrite write{p, ++map->clock, {}};
  std::copy_n(values, std::min<size_t>(d, 4), write.values);
  writes.push_back(write);
}

// Adds a copy of point c to the end of its chain, with an entry in each map that has storage, and
// returns its index. No face refers to the copy yet; the caller must redirect the corner. Since c
// may itself be a split point, the copy takes over c's origin and not c.
int cModelLWO::SplitPoint(sLayer* layer, int c) {
  const int q = int(layer->points.size());
  const int origin = layer->splitOrigin[size_t(c)];
  layer->points.push_back(layer->points[size_t(c)]);
  layer->duplicates.push_back(-1);
  layer->splitOrigin.push_back(origin);
  LinkDuplicateVertex(layer, c, q);
  DuplicateVertexInMaps(layer, c, q);
  return q;
}

// Primitives.

uint32_t cModelLWO::ReadU2(cByteReader& in) { return in.ReadBigEndian<uint16_t>(); }

uint32_t cModelLWO::ReadU4(cByteReader& in) { return in.ReadBigEndian<uint32_t>(); }

float cModelLWO::ReadF4(cByteReader& in) { return in.ReadBigEndian<float>(); }

// Reads an index of two or four bytes. A first byte other than 0xFF is the high half of a 16-bit
// value: 00 05 gives 5. After 0xFF the next three bytes are the value: FF 01 00 00 gives 65536.
// With no data it returns 0, so callers must test Failed to tell that from a real index 0.
uint32_t cModelLWO::ReadVX(cByteReader& in) {
  uint8_t first = 0;
  if (!in.Read(&first)) return 0;
  if (first != 0xFF) return uint32_t(first) << 8 | in.Read<uint8_t>();
  uint8_t rest[3] = {};
  in.ReadBytes(rest, 3);
  return uint32_t(rest[0]) << 16 | uint32_t(rest[1]) << 8 | rest[2];
}

void cModelLWO::ReadString(cByteReader& in, std::string* target, size_t maximum) {
  // The maximum counts the terminator, as for a C buffer: 10 keeps 9 characters, and 0 keeps none
  // while the string is still consumed. Callers that want a string whole pass its space plus one.
  const size_t keep = std::min(maximum > 0 ? maximum - 1 : 0, kMaxStoredString);
  std::string text;
  size_t consumed = 0;
  uint8_t byte = 0;
  while (in.Read(&byte)) {
    ++consumed;
    if (byte == 0) break;
    if (text.size() < keep) text.push_back(char(byte));
  }
  // An empty string leaves the target as it was, so a default set beforehand survives.
  if (!text.empty()) *target = text;
  // Strings are padded to an even length, terminator included. "ab" takes 3 bytes and one pad
  // byte; "abc" takes 4 and none.
  if (consumed & 1) in.Skip(1);
}

bool cModelLWO::ReadFormHeader(cByteReader& in, uint32_t* formType) {
  // Steps over the FORM id and its four-byte length, which is not checked against the data.
  if (!in.StartsWith("FORM", 4) || !in.Skip(8)) return false;
  *formType = ReadU4(in);
  return !in.Failed();
}

// LWOB forms.

void cModelLWO::ReadLWOB(cByteReader form) {
  ForEachChunk(form, false, eHeaderEnd::kBeforeEnd, eOverlong::kEndsLoop, [this](uint32_t id, cByteReader& data) {
    switch (id) {
      case MakeId("PNTS"):
        // Only the first points, polygons and tags are taken; a repeated chunk is ignored, while
        // SURF chunks accumulate. All geometry goes to the layer that is current on entry.
        if (currentLayer->points.empty()) {
          currentLayer->pointBase = 0;
          ReadPoints(data);
        }
        break;
      case MakeId("POLS"):
        // Polygons before any point would name points that do not exist.
        if (currentLayer->faces.empty() && !currentLayer->points.empty()) ReadPOLSLWOB(data);
        break;
      case MakeId("SRFS"):
        if (tags.empty()) ReadTags(data);
        break;
      case MakeId("SURF"):
        ReadSurfaceLWOB(data);
        break;
      default:
        break;
    }
  });
}

namespace {

// One list of LWOB polygon records (n, n point indices, surface, and details after a negative surface) in
// file order, details directly after their polygon; reading ends at a record of no corners.
struct sLwobPolygons {
  sLayer* layer;
  // Shared by all levels of the recursion, so an end found inside a detail list also stops the
  // lists around it.
  bool ended = false;

  // Reads up to the given number of records. Nested lists read through the same reader, so when
  // one returns, the outer list goes on right behind the details.
  void ReadList(cByteReader& list, int records, int depth) {
    while (!ended && records-- > 0 && !list.AtEnd()) {
      const size_t start = list.Position();
      const uint32_t n = cModelLWO::ReadU2(list);
      // The surface number starts at start + 2n + 2 and must lie inside the chunk; for n = 3 at
      // offset 0 that is byte 8. Testing this first avoids allocating for a count the data cannot
      // fill.
      if (start + 2 * size_t(n) + 2 >= list.Size()) {
        ended = true;
        return;
      }
      if (n == 0) {
        ended = true;
        return;
      }
      sFace face;
      face.indices = new int32_t[n];
      face.indexCount = int(n);
      const int32_t pointCount = int32_t(layer->points.size());
      for (uint32_t i = 0; i < n; ++i) {
        const int32_t index = int32_t(cModelLWO::ReadU2(list));
        // An index past the end is pulled to the last point. This needs at least one point, which
        // ReadLWOB makes sure of before it reads polygons.
        face.indices[i] = index < pointCount ? index : pointCount - 1;
      }
      // The cast restores the sign that ReadU2 drops. 0xFFFD becomes -3: details follow, the
      // surface is 3, and the stored tag is 2 because file surfaces count from 1.
      int32_t surface = int16_t(cModelLWO::ReadU2(list));
      const bool details = surface < 0;
      if (details) surface = -surface;
      face.surfaceTag = surface - 1 < 0 ? 0 : surface - 1;
      // Stored before the recursion so that the details land behind their polygon.
      layer->faces.push_back(std::move(face));
      // The detail count sits at start + 2n + 4 and is read only when more data follows it.
      if (details && start + 2 * size_t(n) + 6 < list.Size()) {
        const int detailCount = int(cModelLWO::ReadU2(list));
        if (depth < kMaxDetailDepth) {
          ReadList(list, detailCount, depth + 1);
        } else {
          ended = true;  // deeper than any real file: the rest of the chunk is passed over
          return;
        }
      }
    }
  }
};

}  // namespace

// The top level has no record count, so the data alone ends it.
void cModelLWO::ReadPOLSLWOB(cByteReader chunk) {
  sLwobPolygons reader{currentLayer};
  reader.ReadList(chunk, INT32_MAX, 0);
}

// LWO2 and LXOB forms.

void cModelLWO::ReadLWO2(cByteReader form) {
  unnamedLayers_ = 0;
  ForEachChunk(form, false, eHeaderEnd::kBeforeEnd, eOverlong::kEndsLoop, [this](uint32_t id, cByteReader& data) {
    // Taken anew for each chunk, because LAYR switches the current layer and PNTS fills it.
    const bool hasPoints = !currentLayer->points.empty();
    switch (id) {
      case MakeId("LAYR"): {
        // The fixed part is 16 bytes: two 2-byte fields and three 4-byte pivot floats. The test
        // also keeps the subtraction for the name from wrapping.
        if (data.Size() < 16) break;
        auto layer = std::make_unique<sLayer>();
        layer->number = uint16_t(ReadU2(data));
        ReadU2(data);
        for (float& p : layer->pivot) p = ReadF4(data);
        ReadString(data, &layer->name, data.Size() - 16);
        // The counter moves only for unnamed layers, so they become Layer_0, Layer_1 and so on
        // whatever named layers stand between them.
        if (layer->name.empty()) {
          char name[32];
          std::snprintf(name, sizeof name, "Layer_%i", unnamedLayers_++);
          layer->name = name;
        }
        // The parent is optional and is read only when bytes remain after the name.
        if (data.Position() < data.Size()) layer->parent = uint16_t(ReadU2(data));
        layers.push_back(std::move(layer));
        currentLayer = layers.back().get();
        break;
      }
      case MakeId("PNTS"):
        // Indices in the chunks that follow count from the latest PNTS. If the layer already holds
        // 100 points, split ones included, file index 5 means point 105.
        currentLayer->pointBase = int(currentLayer->points.size());
        ReadPoints(data);
        break;
      case MakeId("POLS"):
        if (!hasPoints) break;
        // PTAG and VMAD polygon numbers count from here. It is set even when ReadPOLS skips the
        // chunk's type; tags for such polygons then fall past the end of the faces and are
        // ignored.
        currentLayer->faceBase = int(currentLayer->faces.size());
        ReadPOLS(data);
        break;
      case MakeId("PTAG"):
        if (!currentLayer->faces.empty()) ReadPolygonTags(data);
        break;
      case MakeId("TAGS"):
        if (tags.empty()) ReadTags(data);
        break;
      case MakeId("VMAP"):
      case MakeId("VMAD"):
        if (hasPoints) ReadVertexMap(data, id == MakeId("VMAD"));
        break;
      case MakeId("ENVL"):
        ReadEnvelope(data);
        break;
      case MakeId("CLIP"):
        ReadClip(data);
        break;
      case MakeId("SURF"):
        ReadSurface(data);
        break;
      default:
        break;
    }
  });
  // Done after the last chunk, since any vertex map chunk can still split points and add chain
  // writes.
  for (auto& layer : layers) SettleMaps(layer.get());
}

void cModelLWO::ReadPoints(cByteReader chunk) {
  if (chunk.Size() < 12) return;
  // A point is three 4-byte floats; leftover bytes are ignored, so 40 bytes give 3 points.
  const size_t n = chunk.Size() / 12;
  sLayer* layer = currentLayer;
  const size_t first = layer->points.size();
  layer->points.reserve(first + n);
  for (size_t i = 0; i < n; ++i) {
    sVector3 p;
    p.x = ReadF4(chunk);
    p.y = ReadF4(chunk);
    p.z = ReadF4(chunk);
    layer->points.push_back(p);
  }
  if (secondGeneration) layer->duplicates.resize(first + n, -1);
  layer->splitOrigin.resize(first + n);
  layer->splitTail.resize(first + n);
  // Each file point starts as a chain of one, being its own origin and its own tail.
  for (size_t i = first; i < first + n; ++i) layer->splitOrigin[i] = layer->splitTail[i] = int(i);
}

void cModelLWO::ReadTags(cByteReader chunk) {
  while (!chunk.AtEnd()) {
    std::string tag;
    ReadString(chunk, &tag, chunk.Remaining() + 1);
    // Empty tags are stored too, because polygons refer to tags by position.
    tags.push_back(tag);
  }
}

void cModelLWO::ReadPOLS(cByteReader chunk) {
  const uint32_t type = ReadU4(chunk);
  if (type == MakeId("BONE") || type == MakeId("CURV") || type == MakeId("MBAL")) return;
  sLayer* layer = currentLayer;
  const size_t recordsStart = chunk.Position();
  // The first pass only counts complete records, so the faces can be added in one step; the second
  // pass fills them.
  size_t count = 0;
  while (!chunk.AtEnd()) {
    // Only the low ten bits are the corner count; the upper six are dropped, so 0x0403 means 3
    // corners.
    const uint32_t n = ReadU2(chunk) & 0x3FF;
    for (uint32_t i = 0; i < n && !chunk.Failed(); ++i) ReadVX(chunk);
    if (chunk.Failed()) break;
    ++count;
  }
  if (count == 0) return;
  chunk.Seek(recordsStart);
  const size_t base = size_t(layer->faceBase);
  layer->faces.resize(base + count);
  for (size_t f = base; f < base + count; ++f) layer->faces[f].polygonType = type;
  const int32_t pointCount = int32_t(layer->points.size());
  for (size_t f = base; f < base + count && !chunk.AtEnd(); ++f) {
    const uint32_t n = ReadU2(chunk) & 0x3FF;
    if (n == 0) break;
    sFace& face = layer->faces[f];
    face.indices = new int32_t[n];
    face.indexCount = int(n);
    for (uint32_t i = 0; i < n; ++i) {
      // The sum is made in 64 bits and then limited to the last point. With base 100 and 104
      // points, stored index 5 gives 105 and becomes 103.
      const int64_t index = int64_t(ReadVX(chunk)) + layer->pointBase;
      face.indices[i] = index < pointCount ? int32_t(index) : pointCount - 1;
    }
  }
}

void cModelLWO::ReadPolygonTags(cByteReader chunk) {
  if (chunk.Size() < 4) return;
  const uint32_t type = ReadU4(chunk);
  if ((type != MakeId("SURF") && type != MakeId("SMGP")) || chunk.Size() <= 4) return;
  sLayer* layer = currentLayer;
  while (!chunk.AtEnd()) {
    const int64_t polygon = int64_t(ReadVX(chunk)) + layer->faceBase;
    const int tag = int(ReadU2(chunk));
    if (chunk.Failed()) break;
    // Unlike point indices in polygons, a polygon number out of range is skipped and not limited,
    // so no other face gets its tag.
    if (polygon >= int64_t(layer->faces.size())) continue;
    sFace& face = layer->faces[size_t(polygon)];
    if (type == MakeId("SURF")) {
      face.surfaceTag = tag;
    } else {
      face.smoothingGroup = tag;
    }
  }
}

void cModelLWO::ReadVertexMap(cByteReader chunk, bool discontinuous) {
  // Type and dimension take 6 bytes; the test also keeps Size() - 6 from wrapping.
  if (chunk.Size() <= 5) return;
  const uint32_t type = ReadU4(chunk);
  const uint32_t dimension = ReadU2(chunk);
  std::string name;
  ReadString(chunk, &name, chunk.Size() - 6);
  if (type != MakeId("TXUV") || dimension != 2) return;
  sLayer* layer = currentLayer;
  // Chunks of the same name share one map, which is how a VMAD refines the values of an earlier
  // VMAP.
  sUVChannel* map = FindOrAddUVChannel(layer, name);
  map->Resize(int(layer->points.size()));
  // Counted before the loop, so a file index cannot reach points that the loop itself splits off.
  const int64_t pointCount = int64_t(layer->points.size());
  while (!chunk.AtEnd()) {
    int64_t p = int64_t(ReadVX(chunk)) + layer->pointBase;
    const int64_t polygon = discontinuous ? int64_t(ReadVX(chunk)) + layer->faceBase : -1;
    float uv[2];
    uv[0] = ReadF4(chunk);
    uv[1] = ReadF4(chunk);
    if (chunk.Failed()) break;
    if (p >= pointCount) continue;
    // A point without a value takes the first one directly. Only when it already has one does the
    // polygon need a point of its own, because other polygons may still use the old value.
    if (discontinuous && MapHasValue(layer, map, int(p))) {
      if (polygon >= int64_t(layer->faces.size())) continue;
      sFace& face = layer->faces[size_t(polygon)];
      const int origin = layer->splitOrigin[size_t(p)];
      for (int c = 0; c < face.indexCount; ++c) {
        const int corner = face.indices[c];
        // The corner's point is p or a point split off after it in p's chain: the chain of a file point
        // runs in ascending order, so that is its origin and its place, found without walking the chain.
        if (corner < 0 || layer->splitOrigin[size_t(corner)] != origin || corner < p) continue;
        // With ten points, an entry for point 4 in this polygon makes point 10. The corner is
        // changed to 10 and the value goes there, while other polygons stay on 4. Only the first
        // matching corner is changed.
        p = SplitPoint(layer, corner);
        face.indices[c] = int32_t(p);
        break;
      }
    }
    SetVertexMapValue(layer, map, int(p), uv);
  }
}

void cModelLWO::ReadEnvelope(cByteReader chunk) {
  envelopes.emplace_back();
  sEnvelope& envelope = envelopes.back();
  envelope.index = ReadVX(chunk);
  ForEachChunk(chunk, true, eHeaderEnd::kAtOrBefore, eOverlong::kCut, [&envelope](uint32_t id, cByteReader& sub) {
    switch (id) {
      case MakeId("TYPE"):
        envelope.type = int(ReadU2(sub) & 0xFF);
        break;
      case MakeId("PRE "):
        envelope.preBehaviour = int(ReadU2(sub));
        break;
      case MakeId("POST"):
        envelope.postBehaviour = int(ReadU2(sub));
        break;
      case MakeId("KEY "): {
        const double time = ReadF4(sub);
        const float value = ReadF4(sub);
        envelope.keys.push_back({time, value, 1});
        break;
      }
      case MakeId("SPAN"): {
        // A span describes the stretch that ends at the latest key, so it means nothing before the
        // second key.
        if (envelope.keys.size() < 2) break;
        static const uint32_t kSpans[] = {MakeId("STEP"), MakeId("LINE"), MakeId("TCB "),
                                          MakeId("HERM"), MakeId("BEZI"), MakeId("BEZ2")};
        const uint32_t curve = ReadU4(sub);
        for (int s = 0; s < 6; ++s) {
          // The span type is the id's place in kSpans, from 0 for STEP to 5 for BEZ2. An unknown
          // id leaves the key unchanged.
          if (kSpans[s] == curve) envelope.keys.back().spanType = s;
        }
        break;
      }
      default:
        break;
    }
  });
}

}  // namespace LWO
