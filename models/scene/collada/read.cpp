// The COLLADA reader frame: the load sequence, the top-level dispatch, the shared reading helpers and
// keyword tables, the geometry reader, and the source and sampler readers.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "models/scene/collada/dae.h"
#include "models/scene/model_helpers.h"
#include "platform/win32/file_open.h"

namespace COLLADA {

namespace {

struct sKeyword {
  const char* text;
  int32_t code;
};

// The match is exact and case-sensitive, and the first row that fits wins. Null text and text
// outside the table both give otherwise, so each caller picks its own fallback code.
int32_t LookUp(const char* text, const sKeyword* table, size_t count, int32_t otherwise) {
  if (!text) return otherwise;
  for (size_t i = 0; i < count; ++i) {
    if (std::strcmp(text, table[i].text) == 0) return table[i].code;
  }
  return otherwise;
}

// Every integer of text, appended to out.
void AppendInts(const char* text, std::vector<int32_t>* out) {
  // PassNonBlanks drops whatever the scan left of a token, so each blank-separated token gives one
  // number and the loop moves on even past a token that is no number.
  text = PassBlanks(text);
  while (*text) {
    out->push_back(ScanInt(&text));
    text = PassBlanks(PassNonBlanks(text));
  }
}

// Up to count numbers of text into values.
template <typename T, typename Scan>
void ScanNumbers(const char* text, int32_t count, std::vector<T>* values, Scan scan) {
  // Values already held count towards the limit. The cast would turn a negative count into a huge
  // limit, so callers must refuse one first, as the array readers here do.
  while (*text && values->size() < size_t(count)) {
    values->push_back(scan(&text));
    text = PassBlanks(PassNonBlanks(text));
  }
}

// Fills an array from its element's text: count values at most; what the text lacks reads as 0 (sArray).
void FillArray(sArray* array, const char* text) {
  text = PassBlanks(text);
  // n tokens need at least 2n - 1 characters, so half the length plus one bounds them: "1 2 3" has
  // 5 characters and gives 5 / 2 + 1 = 3. A large count over a short text therefore reserves
  // little memory.
  const size_t limit = std::min(size_t(array->count), std::strlen(text) / 2 + 1);
  // The loops below stop on the size of the vectors, so old values must go before new ones are
  // read.
  array->Release();
  switch (array->kind) {
    case kFloatArray:
      array->floats.reserve(limit);
      ScanNumbers(text, array->count, &array->floats, ScanFloat);
      break;
    case kIntArray:
      array->ints.reserve(limit);
      ScanNumbers(text, array->count, &array->ints, ScanInt);
      break;
    case kNameArray:
      array->names.reserve(limit);
      while (*text && array->names.size() < size_t(array->count)) {
        const char* end = PassNonBlanks(text);
        array->names.emplace_back(text, size_t(end - text));
        text = PassBlanks(end);
      }
      break;
  }
}

// An accessor's attributes; a missing or zero stride is 1.
sAccessor ReadAccessorAttributes(const cXmlReader& reader) {
  // The source loses its '#' here so that it can be compared directly with an array's id.
  sAccessor accessor;
  accessor.count = reader.GetAttributeAsInt("count");
  accessor.offset = reader.GetAttributeAsInt("offset");
  accessor.stride = reader.GetAttributeAsInt("stride");
  if (accessor.stride == 0) accessor.stride = 1;
  accessor.source = reader.GetAttributeOrEmpty("source");
  StripHash(&accessor.source);
  return accessor;
}

// The fan of one polygon of vertices tuples of size tuple (vertex 0, k, k + 1), appended to out.
void AppendFan(const int32_t* polygon, int64_t vertices, int64_t tuple, std::vector<int32_t>* out) {
  // A polygon of n vertices gives n - 2 triangles: for a quad, k = 1 gives 0, 1, 2 and k = 2 gives
  // 0, 2, 3. With fewer than 3 vertices nothing is appended. The polygon must not lie inside out,
  // since the insert may move out's storage.
  for (int64_t k = 1; k + 1 < vertices; ++k) {
    for (int64_t corner : {int64_t(0), k, k + 1}) {
      const int32_t* at = polygon + corner * tuple;
      out->insert(out->end(), at, at + tuple);
    }
  }
}

}  // namespace

cModelDAE::~cModelDAE() { ClearLoader(); }

void cModelDAE::Clear() {
  ClearLoader();
  ClearModel();
}

// Frees the animations that were not handed to the model. Load empties the list on handing over,
// so an animation has one owner at a time.
void cModelDAE::DestroyBuiltAnimations() {
  for (SCENE::sAnimation* animation : builtAnimations) {
    SCENE::DestroyAnimation(animation);
    delete animation;
  }
  builtAnimations.clear();
}

// Returns the loader to its starting state, including the axis, the scene matrix and the per-load
// counters. Load calls it before reading, before a second reading and at the end, so nothing
// carries over from one document to the next.
void cModelDAE::ClearLoader() {
  reader.reset();
  inputs.clear();
  images.clear();
  geometries.clear();
  effects.clear();
  documentMaterials.clear();
  nodes.clear();
  visualSceneNodes.clear();
  controllers.clear();
  documentAnimations.clear();
  DestroyBuiltAnimations();
  upAxis = kYUp;
  sceneMatrix = g_identityMatrix;
  depth_ = 0;
  resolvedCopies_ = 0;
  copiedVertices_ = 0;
}

// Needs a render context and a path, and refuses a model that is already loaded. The order is
// fixed: read the records, turn the axes, build the tree, then materials, animations and bounds.
// Allocation failures in any step arrive at the catch below, which clears both loader and model.
bool cModelDAE::Load() {
  if (!renderContext || loaded || !path) return false;
  try {
    ClearLoader();
    std::FILE* file = PlatformOpenFile(path, "rb");
    if (!file) return false;
    reader = std::make_unique<cXmlReader>();
    if (!reader->Open(file)) {
      ClearLoader();
      return false;
    }
    bool read = ReadDocument();
    if (reader->StoppedAtError() && reader->Recover()) {
      // A damaged document is read again as far as the parser can make sense of it, so what follows the
      // damage is read too; when it cannot, what was read before the damage stays.
      std::unique_ptr<cXmlReader> kept = std::move(reader);
      // This resets reader as well, which is why it was moved into kept first. Without the
      // clearing, the records of the first pass would stand beside those of the second.
      ClearLoader();
      reader = std::move(kept);
      read = ReadDocument();
    }
    // A document without a geometry element that has content counts as a failed load, even when
    // everything else in it was read.
    if (!read || geometries.empty()) {
      Clear();
      return false;
    }
    // The building steps work from the records, so none of them may use the reader from here on.
    reader.reset();

    // Both matrices carry the document's up axis to Y. Taken as rows applied to a row vector, the
    // first turns (1, 0, 0) into (0, 1, 0) and the second turns (0, 0, 1) into (0, 1, 0). A Y-up
    // document keeps the identity.
    if (upAxis == kXUp) {
      sMatrix m;
      SetMatrix(&m, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
      MultiplyMatrixInPlace(sceneMatrix, m);
    } else if (upAxis == kZUp) {
      sMatrix m;
      SetMatrix(&m, 1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
      MultiplyMatrixInPlace(sceneMatrix, m);
    }

    int instanceCount = 0;
    for (const auto& node : nodes) CountInstances(node.get(), &instanceCount);
    // Three cases: nodes that instance something are built as a scene tree; without instances a
    // single geometry becomes the root itself; several geometries are put under a root made for
    // them.
    if (instanceCount > 0) {
      if (!BuildSceneTree()) {
        Clear();
        return false;
      }
    } else if (geometries.size() == 1) {
      // The node passes to the model, so the record must let go of it before ClearLoader destroys
      // the geometries.
      root = geometries[0]->node;
      geometries[0]->node = nullptr;
    } else {
      root = new SCENE::sNode;
      SCENE::InitNode(root);
      if (!SCENE::SetName(root, "<RootNode>")) throw std::bad_alloc();
      for (auto& geometry : geometries) {
        // The record keeps its node until AddChild has succeeded; a throw in between leaves the
        // node with the record, not with nobody.
        if (!SCENE::AddChild(root, geometry->node)) throw std::bad_alloc();
        geometry->node = nullptr;
      }
    }

    BuildMaterials();
    for (const auto& animation : documentAnimations) BuildAnimation(animation.get());
    if (!builtAnimations.empty()) {
      // If this allocation fails, the model loads without animations: they stay in builtAnimations
      // and the ClearLoader below destroys them.
      SCENE::sAnimation** list = new (std::nothrow) SCENE::sAnimation*[builtAnimations.size()];
      if (list) {
        std::copy(builtAnimations.begin(), builtAnimations.end(), list);
        animations = list;
        animationCount = int(builtAnimations.size());
        // Drops the pointers without destroying anything, since the model owns the animations now.
        // Left in the list, they would be freed by the ClearLoader at the end.
        builtAnimations.clear();
      }
    }
    // Asked after the animation list is handed over, because the answer decides whether transforms
    // may be baked in for good.
    if (!HasAnimation()) {
      BakeStaticTransforms(root);
      TurnStaticSkins(root);
    }
    // Bounds come after the baking so that they are taken from the scene in its final state.
    ComputeBounds(root);
    loaded = true;
    ClearLoader();
    return true;
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
}

// Reading helpers.

bool cModelDAE::IsElement(const char* name) const { return strcasecmp(reader->NodeName(), name) == 0; }

// Must be called while the reader stands on the element's start. It stops on the matching end tag,
// so the caller's next Read gives what follows. Empty elements bring no end tag and leave the
// depth alone: in <a><b/><c></c></a> it goes 1, 2, 1, 0.
void cModelDAE::SkipElement() {
  if (reader->NodeType() != kXmlElement || reader->IsEmptyElement()) return;
  int depth = 1;
  while (reader->Read()) {
    if (reader->NodeType() == kXmlElement && !reader->IsEmptyElement()) {
      ++depth;
    } else if (reader->NodeType() == kXmlElementEnd && --depth == 0) {
      return;
    }
  }
}

// An empty id is treated like a missing one, and the name takes its place.
std::string cModelDAE::ReadIdOrName() const {
  std::string text = reader->GetAttributeOrEmpty("id");
  return text.empty() ? reader->GetAttributeOrEmpty("name") : text;
}

std::string cModelDAE::ReadNameOrId() const {
  std::string text = reader->GetAttributeOrEmpty("name");
  return text.empty() ? reader->GetAttributeOrEmpty("id") : text;
}

// Unlike element names, which IsElement compares without regard to case, semantics must match in
// case too. An unlisted one becomes kSemanticUnknown, which the geometry reader passes over when
// it fills vertices.
int32_t cModelDAE::ParseSemantic(const char* text) {
  static const sKeyword kTable[] = {
      {"POSITION", kSemanticPosition}, {"NORMAL", kSemanticNormal},     {"VERTEX", kSemanticVertex},
      {"TEXCOORD", kSemanticTexcoord}, {"COLOR", kSemanticColor},       {"TANGENT", kSemanticTangent},
      {"BINORMAL", kSemanticBinormal}, {"INPUT", kSemanticInput},       {"OUTPUT", kSemanticOutput},
      {"INTERPOLATION", kSemanticInterpolation},                        {"JOINT", kSemanticJoint},
      {"WEIGHT", kSemanticWeight},     {"INV_BIND_MATRIX", kSemanticInvBindMatrix},
  };
  return LookUp(text, kTable, std::size(kTable), kSemanticUnknown);
}

// Missing or unlisted text, WRAP included, gives 1.
int32_t cModelDAE::ParseAddressMode(const char* text) {
  static const sKeyword kTable[] = {{"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRROR_ONCE", 5}};
  return LookUp(text, kTable, std::size(kTable), 1);
}

// The whole keyword has to match; missing or unlisted text gives 0.
int32_t cModelDAE::ParseFilter(const char* text) {
  static const sKeyword kTable[] = {{"NEAREST", 1}, {"LINEAR", 2}, {"ANISOTROPIC", 3}};
  return LookUp(text, kTable, std::size(kTable), 0);
}

void cModelDAE::ReadInput(sInput* input) const {
  std::string semantic;
  input->semantic = reader->GetAttribute("semantic", &semantic) ? ParseSemantic(semantic.c_str())
                                                                 : int32_t(kSemanticUnknown);
  input->source = reader->GetAttributeOrEmpty("source");
  StripHash(&input->source);
  std::string offset;
  // Without an offset attribute the idx attribute is used, so the test is for presence: an
  // explicit offset of 0 is kept.
  input->offset = reader->GetAttribute("offset", &offset) ? reader->GetAttributeAsInt("offset")
                                                          : reader->GetAttributeAsInt("idx");
  input->set = reader->GetAttributeAsInt("set");
}

bool cModelDAE::ReadNextText(std::string* text) {
  if (!reader->Read()) return false;
  if (reader->NodeType() != kXmlText) {
    // Held, the node comes back at the next Read. Otherwise the end tag of an element without text
    // would be swallowed here and the caller's loop would miss it.
    reader->Hold();
    return false;
  }
  *text = reader->NodeData();
  return true;
}

// Growing the vector may move its elements, so a reference to an input is good only until the next
// call.
void cModelDAE::AddInput() {
  inputs.emplace_back();
  ReadInput(&inputs.back());
}

// Adds up the instances of the node and all its descendants. The sum stops at INT32_MAX instead of
// overflowing; Load only asks whether it is above zero.
void cModelDAE::CountInstances(const sNode* node, int* count) {
  if (!node || !count) return;
  *count += int(std::min<size_t>(node->instances.size(), size_t(INT32_MAX - *count)));
  for (const auto& child : node->children) CountInstances(child.get(), count);
}

// The document.

bool cModelDAE::ReadDocument() {
  // Elements outside COLLADA are simply walked through. A false from ReadCollada ends the reading
  // and makes the load fail.
  while (reader->Read()) {
    if (reader->NodeType() == kXmlElement && IsElement("COLLADA") && !ReadCollada()) return false;
  }
  return true;
}

// Hands each child element to its reader. Those shown here read through to the end tag of their
// element, and SkipElement does the same for unknown ones, so this loop meets direct children and
// not their contents.
bool cModelDAE::ReadCollada() {
  if (reader->IsEmptyElement()) return true;
  while (reader->Read()) {
    if (reader->NodeType() == kXmlElementEnd && IsElement("COLLADA")) return true;
    if (reader->NodeType() != kXmlElement) continue;
    bool ok = true;
    if (IsElement("library_geometries")) {
      ok = ReadLibraryGeometries();
    } else if (IsElement("library_effects")) {
      ok = ReadLibraryEffects();
    } else if (IsElement("library_materials")) {
      ok = ReadLibraryMaterials();
    } else if (IsElement("library_nodes") || IsElement("library_visual_scenes")) {
      ok = ReadLibraryNodes();
    } else if (IsElement("library_controllers")) {
      ok = ReadLibraryControllers();
    } else if (IsElement("library_animations")) {
      ok = ReadLibraryAnimations();
    } else if (IsElement("library_images")) {
      ok = ReadLibraryImages();
    } else if (IsElement("scene")) {
      ReadScene();
    } else if (IsElement("asset")) {
      ReadAsset();
    } else {
      SkipElement();
    }
    if (!ok) return false;
  }
  // Running out of input before the end tag still counts as success, so a document cut short keeps
  // what was read.
  return true;
}

void cModelDAE::ReadAsset() {
  if (reader->IsEmptyElement()) return;
  while (reader->Read()) {
    if (reader->NodeType() == kXmlElementEnd && IsElement("asset")) return;
    if (reader->NodeType() != kXmlElement) continue;
    if (IsElement("up_axis")) {
      std::string text;
      // An up_axis without text leaves upAxis as it was, which is kYUp after ClearLoader.
      if (!reader->IsEmptyElement() && ReadNextText(&text))
        upAxis = text == "Z_UP" ? kZUp : text == "Y_UP" ? kYUp : kXUp;
    } else {
      SkipElement();
    }
  }
}

// Geometry.

bool cModelDAE::ReadLibraryGeometries() {
  if (reader->IsEmptyElement()) return true;
  while (reader->Read()) {
    if (reader->NodeType() == kXmlElementEnd && IsElement("library_geometries")) return true;
    if (reader->NodeType() != kXmlElement) continue;
    if (IsElement("geometry")) {
      if (!ReadGeometry()) return false;
    } else {
      SkipElement();
    }
  }
  return true;
}

// One flat loop handles all levels below the geometry: mesh and technique elements are entered
// without being tracked, and arrays belong to the source opened last. Sources, vertices and
// primitives are tied together as they are met, so each must come after what it refers to.
bool cModelDAE::ReadGeometry() {
  if (reader->IsEmptyElement()) return true;
  const std::string id = ReadIdOrName();
  // The record is added before its contents are read, so a geometry that ends up with no mesh
  // still counts as one in Load.
  geometries.push_back(std::make_unique<sGeometry>());
  sGeometry* geometry = geometries.back().get();
  if (!id.empty() && !SCENE::SetName(geometry->node, id.c_str())) throw std::bad_alloc();

  std::vector<std::unique_ptr<sSource>> sources;
  std::string positionSource;
  sArray* pending = nullptr;  // the array whose text comes next
  bool ok = true;
  while (ok && reader->Read()) {
    const eXmlNodeType type = reader->NodeType();
    if (type == kXmlText) {
      if (pending) FillArray(pending, reader->NodeData());
      pending = nullptr;
      continue;
    }
    if (type == kXmlElementEnd) {
      if (IsElement("geometry")) break;
      // An array that closed without text must stop waiting, or the text of some later element
      // would fill it.
      if (IsElement("float_array") || IsElement("int_array")) pending = nullptr;
      continue;
    }
    if (type != kXmlElement) continue;
    if (IsElement("source")) {
      sources.push_back(std::make_unique<sSource>());
      sources.back()->id = ReadIdOrName();
    } else if (IsElement("float_array") || IsElement("int_array")) {
      if (sources.empty()) continue;
      const int32_t count = reader->GetAttributeAsInt("count");
      // A count out of range fails the whole document. The limit also keeps negative counts from
      // FillArray, which casts them to an unsigned size.
      if (count < 0 || count >= kMaxArrayCount) {
        ok = false;
        break;
      }
      auto array = std::make_unique<sArray>(IsElement("float_array") ? kFloatArray : kIntArray);
      array->count = count;
      array->id = ReadIdOrName();
      // The pointer stays good after the move below, since only the ownership of the array changes
      // hands.
      pending = reader->IsEmptyElement() ? nullptr : array.get();
      sources.back()->array = std::move(array);
    } else if (IsElement("accessor")) {
      sAccessor accessor = ReadAccessorAttributes(*reader);
      // An accessor goes to the first source whose array has the id it names, so that array must
      // already be read. One that names no known array is dropped.
      for (auto& source : sources) {
        if (source->array && source->array->id == accessor.source) {
          source->accessors.push_back(std::move(accessor));
          break;
        }
      }
    } else if (IsElement("vertices")) {
      ReadVertices();
      // Searched from the end, so the last POSITION input wins. Its source is remembered because
      // primitives refer to the vertices element and not to the positions themselves.
      for (auto it = inputs.rbegin(); it != inputs.rend(); ++it) {
        if (it->semantic == kSemanticPosition) {
          positionSource = it->source;
          break;
        }
      }
    } else if (IsElement("triangles") || IsElement("polygons") || IsElement("polylist")) {
      ok = ReadPrimitives(positionSource, geometry, sources);
    } else if (IsElement("mesh") || IsElement("technique_common") || IsElement("technique") ||
               IsElement("extra")) {
      // read into: their children come through this loop
    } else {
      SkipElement();
    }
  }
  inputs.clear();  // they point into the sources going now
  return ok;
}

void cModelDAE::ReadVertices() {
  // The input list is shared with ReadPrimitives, so each of them empties it before adding its
  // own.
  inputs.clear();
  if (reader->IsEmptyElement()) return;
  while (reader->Read()) {
    if (reader->NodeType() == kXmlElementEnd && IsElement("vertices")) return;
    if (reader->NodeType() == kXmlElement && IsElement("input")) AddInput();
  }
}

// Works in two stages: the index text is first flattened into triangle lists of whole tuples, then
// each tuple becomes a vertex of its own, with no sharing between triangles. An element that
// cannot make a mesh is passed over with true; false is kept for a vertex count beyond the limit.
bool cModelDAE::ReadPrimitives(const std::string& positionSource, sGeometry* geometry,
                               const std::vector<std::unique_ptr<sSource>>& sources) {
  if (reader->IsEmptyElement()) return true;
  const std::string symbol = reader->GetAttributeOrEmpty("material");
  // Copied because the reader's name changes with each node, and the end tag has to be recognised
  // later.
  const std::string kind = reader->NodeName();
  const int64_t triangleCount = std::max(0, reader->GetAttributeAsInt("count"));
  inputs.clear();

  std::vector<std::vector<int32_t>> lists;
  std::vector<int32_t> vertexCounts;
  int inputCount = 0, unresolved = 0;
  // A tuple holds one index for each offset, and inputs may share one. With VERTEX at 0, NORMAL at
  // 1 and TEXCOORD at 2 the highest offset is 2 and the tuple size 3.
  int64_t highestOffset = 0;
  bool inP = false, inVcount = false;
  // The tuple size as known so far; the inputs come before the index lists.
  auto tuple = [&] { return highestOffset + 1; };

  while (reader->Read()) {
    const eXmlNodeType type = reader->NodeType();
    if (type == kXmlElementEnd) {
      if (IsElement(kind.c_str())) break;
      if (IsElement("p")) inP = false;
      if (IsElement("vcount")) inVcount = false;
      continue;
    }
    if (type == kXmlText) {
      if (inVcount) {
        // The counts wait here for the next p element, so in a polylist vcount has to come first.
        AppendInts(reader->NodeData(), &vertexCounts);
        inVcount = false;
      } else if (inP) {
        inP = false;
        const int64_t t = tuple();
        std::vector<int32_t>& list = lists.back();
        const char* text = PassBlanks(reader->NodeData());
        if (kind == "triangles") {
          // Only whole triangles of what the text holds, never more than the count promises.
          const int64_t room = triangleCount > INT64_MAX / 3 / t ? INT64_MAX : t * triangleCount * 3;
          list.reserve(size_t(std::min<int64_t>(room, int64_t(std::strlen(text) / 2 + 1))));
          while (*text && int64_t(list.size()) < room) {
            list.push_back(ScanInt(&text));
            text = PassBlanks(PassNonBlanks(text));
          }
          // Cuts off an unfinished triangle at the end: with tuples of 2, a triangle takes 6
          // indices, so 14 of them become 14 / 6 * 6 = 12.
          list.resize(size_t(int64_t(list.size()) / (3 * t) * 3 * t));
        } else if (kind == "polygons") {
          std::vector<int32_t> polygon;
          AppendInts(text, &polygon);
          // Each p element is one polygon here. The division drops an incomplete last tuple; 8
          // indices in tuples of 2 are a quad and become 12 in the list.
          AppendFan(polygon.data(), int64_t(polygon.size()) / t, t, &list);
        } else if (kind == "polylist") {
          std::vector<int32_t> polygon;
          for (int32_t v : vertexCounts) {
            if (v < 0) continue;
            polygon.clear();
            // Indices are consumed even for polygons too small to draw, so that the next one
            // starts in the right place. With counts "2 4" and tuples of 1, two indices are read
            // and dropped, then four make two triangles. The text's end stops the loop however
            // large the count is.
            for (int64_t n = int64_t(v) * t; n > 0 && *text; --n) {
              polygon.push_back(ScanInt(&text));
              text = PassBlanks(PassNonBlanks(text));
            }
            if (v > 2) AppendFan(polygon.data(), int64_t(polygon.size()) / t, t, &list);
          }
          // Used up, so that a further p element does not apply the same counts again.
          vertexCounts.clear();
        }
      }
      continue;
    }
    if (type != kXmlElement) continue;
    if (IsElement("input")) {
      AddInput();
      sInput& input = inputs.back();
      // A VERTEX input names the vertices element, which is no source, so the position source
      // found there takes its place.
      std::string wanted = input.semantic == kSemanticVertex ? positionSource : input.source;
      StripHash(&wanted);
      const sSource* found = nullptr;
      for (const auto& source : sources) {
        if (source->id == wanted) {
          found = source.get();
          break;
        }
      }
      // An offset below 0 would read before its tuple: such an input counts as unresolved.
      if (found && input.offset >= 0) {
        // The array may be null when the source held none. The input then still counts as resolved
        // and the vertex loop skips it.
        input.array = found->array.get();
        if (!found->accessors.empty()) input.stride = found->accessors[0].stride;
      } else {
        // One unresolved input is enough to leave out the whole mesh, while the rest of the
        // geometry is still read.
        ++unresolved;
      }
      highestOffset = std::max<int64_t>(highestOffset, input.offset);
      ++inputCount;
    } else if (IsElement("p")) {
      // Each p element gets its own list, even an empty one, and all lists end up in the same
      // mesh.
      lists.emplace_back();
      inP = !reader->IsEmptyElement();
    } else if (IsElement("vcount")) {
      inVcount = !reader->IsEmptyElement();
    }
    // any other element is read into
  }

  if (inputCount == 0 || unresolved > 0 || lists.empty()) return true;
  const int64_t t = tuple();
  const bool hasNormals =
      std::any_of(inputs.begin(), inputs.end(), [](const sInput& in) { return in.semantic == kSemanticNormal; });
  int64_t vertexCount = 0;
  for (const auto& list : lists) vertexCount += int64_t(list.size()) / t;
  // Keeps the vertex count well within int, to which it is cast below.
  if (vertexCount > INT32_MAX / 2) return false;

  SCENE::sMesh* mesh = new SCENE::sMesh;
  SCENE::InitMesh(mesh);
  // Until AddMesh succeeds the mesh belongs to this function and must be deleted here; afterwards
  // the node owns it, so a later throw does not leak it.
  if (!SCENE::AddMesh(geometry->node, mesh)) {
    delete mesh;
    throw std::bad_alloc();
  }
  // Pushed once for each mesh added, so symbols and meshes of a geometry stay in the same order.
  geometry->materialSymbols.push_back(symbol);
  mesh->vertices = new SCENE::sVertex[size_t(vertexCount)]();
  mesh->vertexCount = int(vertexCount);
  mesh->triangleCount = int(vertexCount / 3);
  // The position indices run on across all meshes of the geometry, in vertex order.
  geometry->positionIndices.reserve(geometry->positionIndices.size() + size_t(vertexCount));

  SCENE::sVertex* vertex = mesh->vertices;
  for (const auto& list : lists) {
    // The lists follow one another in the vertex array. This bound takes the same whole tuples
    // that were counted above, so vertex cannot run past the end.
    for (size_t at = 0; at + size_t(t) <= list.size(); at += size_t(t), ++vertex) {
      const int32_t* tupleValues = list.data() + at;
      for (const sInput& input : inputs) {
        const sArray* array = input.array;
        if (!array) continue;
        const int32_t i = tupleValues[input.offset];
        // Widened to 64 bits because index times stride can exceed 32. Index 5 with stride 3 gives
        // 15, and the components are read from 15, 16 and 17.
        const int64_t e = int64_t(i) * input.stride;
        switch (input.semantic) {
          case kSemanticVertex:
          case kSemanticPosition:
            // Testing the last component covers the ones before it, since e is not negative.
            if (e >= 0 && array->Holds(e + 2)) {
              vertex->x = array->Value(e, 0);
              vertex->y = array->Value(e + 1, 0);
              vertex->z = array->Value(e + 2, 0);
              geometry->positionIndices.push_back(i);
            } else {
              vertex->x = vertex->y = vertex->z = 0;
              // A bad index still adds an entry, so that positionIndices stays in step with the
              // vertices.
              geometry->positionIndices.push_back(0);
            }
            break;
          case kSemanticNormal:
            if (e >= 0 && array->Holds(e + 2)) {
              vertex->nx = array->Value(e, 0);
              vertex->ny = array->Value(e + 1, 0);
              vertex->nz = array->Value(e + 2, 0);
            } else {
              vertex->nx = vertex->ny = vertex->nz = 0;
            }
            break;
          case kSemanticTexcoord:
            // Outside the array, u and v keep the values they had. With several TEXCOORD inputs,
            // the last one that can be read wins, as they all write the same pair.
            if (e >= 0 && array->Holds(e + 1)) {
              vertex->u = array->Value(e, 0);
              // The vertical texture direction is reversed: 0.25 becomes 0.75.
              vertex->v = 1.0f - array->Value(e + 1, 0);
            }
            break;
          default:
            break;
        }
      }
      if (!hasNormals) vertex->nx = vertex->ny = vertex->nz = 0;
    }
  }
  vertexTotal += unsigned(vertexCount);
  triangleTotal += unsigned(vertexCount / 3);
  return true;
}

// Sources and samplers of skins and animations.

void cModelDAE::ReadSource(sSource* source) {
  if (reader->IsEmptyElement()) return;
  sArray* pending = nullptr;
  while (reader->Read()) {
    const eXmlNodeType type = reader->NodeType();
    if (type == kXmlText) {
      if (pending) FillArray(pending, reader->NodeData());
      pending = nullptr;
      continue;
    }
    if (type == kXmlElementEnd) {
      if (IsElement("source")) return;
      continue;
    }
    if (type != kXmlElement) continue;
    if (IsElement("float_array") || IsElement("name_array")) {
      // The first array of a source is kept. Clearing pending makes the loop ignore the text of a
      // second one, which would otherwise overwrite the first.
      if (source->array) {
        pending = nullptr;
        continue;
      }
      const int32_t count = reader->GetAttributeAsInt("count");
      if (count < 0 || count >= kMaxArrayCount) return;
      source->array = std::make_unique<sArray>(IsElement("float_array") ? kFloatArray : kNameArray);
      source->array->count = count;
      source->array->id = ReadIdOrName();
      pending = reader->IsEmptyElement() ? nullptr : source->array.get();
    } else if (IsElement("accessor")) {
      // No search by id is needed here as in ReadGeometry: the accessor goes to the source being
      // read, whatever array it names.
      sAccessor& accessor = source->accessors.emplace_back(ReadAccessorAttributes(*reader));
      if (reader->IsEmptyElement()) continue;
      // Parameter names are kept in document order, and an unnamed one adds an empty string, so
      // positions in the list match the parameters.
      while (reader->Read()) {
        if (reader->NodeType() == kXmlElementEnd && IsElement("accessor")) break;
        if (reader->NodeType() == kXmlElement && IsElement("param"))
          accessor.params.push_back(reader->GetAttributeOrEmpty("name"));
      }
    }
  }
}

void cModelDAE::ReadSampler(sSampler* sampler) {
  if (reader->IsEmptyElement()) return;
  while (reader->Read()) {
    if (reader->NodeType() == kXmlElementEnd && std::strcmp(reader->NodeName(), "sampler") == 0) return;
    if (reader->NodeType() == kXmlElement && IsElement("input")) {
      // These inputs belong to the sampler and not to the shared list, and they keep their source
      // as an id without looking it up.
      sampler->inputs.emplace_back();
      ReadInput(&sampler->inputs.back());
    }
  }
}

}  // namespace COLLADA
