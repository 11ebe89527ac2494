// The LightWave object loader (LWOB, LWO2 and LXOB forms): the records that hold a file while it is read,
// the big-endian readers over an IFF file, and the build of nodes, meshes and materials from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "models/scene/byte_reader.h"
#include "models/scene/model.h"

namespace LWO {

// An ID4 as one big-endian 32-bit value.
constexpr uint32_t MakeId(const char (&id)[5]) {
  return uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 | uint32_t(uint8_t(id[2])) << 8 |
         uint32_t(uint8_t(id[3]));
}

struct sFace : SCENE::sPolygon {
  sFace() = default;
  sFace(const sFace& other) = default;
  sFace(sFace&& other) noexcept;
  sFace& operator=(const sFace& other) = default;
  sFace& operator=(sFace&& other) noexcept;

  int surfaceTag = 0;
  int smoothingGroup = 0;
  uint32_t polygonType = MakeId("FACE");
};

struct sVertexMap {
  explicit sVertexMap(int dimension) : dimension(dimension) {}
  virtual ~sVertexMap() = default;
  // Only a map without values yet gets count vertices of zeros and cleared bits.
  virtual void Resize(int count);
  // On a map that holds values: appends a copy of vertex a's values and marks a as having a value.
  void DuplicateVertex(int a);
  // Grows the map to count vertices of zeros and cleared bits; a larger map is left alone.
  void Extend(int count);
  int Size() const { return int(hasValue.size()); }
  bool HasValue(int vertex) const { return vertex >= 0 && vertex < Size() && hasValue[size_t(vertex)]; }
  // The value of one component, 0 for a vertex beyond the map.
  float Value(int vertex, int component) const;

  std::string name;
  int dimension;
  std::vector<float> values;
  std::vector<bool> hasValue;

  // A value given to a point and to the copies split from it after it in its chain. Such writes are kept per
  // chain (keyed by the chain's file point) while the file is read and laid into the values at its end, so a
  // long chain is not walked for every write. A write reaches the chain's points that exist when it is made:
  // each point's own value carries the time it was last set, and the later of the two decides.
  struct sChainWrite {
    int start;
    uint64_t time;
    float values[4];
  };
  std::unordered_map<int, std::vector<sChainWrite>> chainWrites;  // per chain: starts and times ascending
  std::vector<uint64_t> stamps;                                    // per vertex: when its own value was set
  uint64_t clock = 0;
};

struct sUVChannel : sVertexMap {
  sUVChannel() : sVertexMap(2) {}
};
struct sVColorChannel : sVertexMap {
  explicit sVColorChannel(int dimension) : sVertexMap(dimension) {}
  void Resize(int count) override;
};
struct sWeightChannel : sVertexMap {
  explicit sWeightChannel(int dimension) : sVertexMap(dimension) {}
};
struct sNormalChannel : sVertexMap {
  sNormalChannel() : sVertexMap(3) {}
};

struct sLayer {
  std::vector<sVector3> points;
  std::vector<int> duplicates;  // per point: the next point split off from it, -1 at the end
  std::vector<std::unique_ptr<sUVChannel>> uvMaps;
  std::vector<sFace> faces;
  int faceBase = 0;
  int pointBase = 0;
  uint16_t parent = 0;
  uint16_t number = 0xFFFF;
  std::string name;
  float pivot[3] = {};
  // Per point: the file's point it was split from (itself for the file's own); with the tail of each chain
  // they keep the splitting of discontinuous maps linear in the file's size.
  std::vector<int> splitOrigin;
  std::vector<int> splitTail;  // per file point: the last point of its chain
};

struct sTextureLayer {
  std::string imageName;
  uint32_t channel = 0;
  int clipIndex = -1;
  float opacity = 1.0f;
  std::string uvMapName = "unknown";
  uint8_t enabled = 1;
  uint8_t imageFlag = 1;
  int opacityType = 7;
  int projection = 5;
  int axis = 0;
  float wrapHeightAmount = 1.0f;
  float wrapWidthAmount = 1.0f;
  int widthWrapMode = 1;
  int heightWrapMode = 1;
  std::string ordinal;
};

struct sShader {
  std::string ordinal;
  std::string functionName = "unknown";
  uint8_t enabled = 1;
};

enum eTextureChannel {
  kChannelColour,
  kChannelDiffuse,
  kChannelSpecular,
  kChannelTransparency,
  kChannelBump,
  kChannelGlossiness,
  kChannelReflection,
  kChannelCount
};

struct sSurface {
  sSurface();
  std::string name;
  float red, green, blue;
  uint8_t twoSided = 0;
  float diffuse = 1.0f;
  float luminosity = 0;
  float reflection = 0;
  float specular = 0;
  float transparency = 0;
  float translucency = 0;
  float glossiness = 0.4f;
  float colourHighlights = 0;
  float sharpness = 0;
  float smoothingAngle = 0;
  std::string vertexColourMapName;
  uint32_t vertexColourMapType = MakeId("RGBA");
  std::vector<sShader> shaders;
  std::vector<sTextureLayer> textureLayers[kChannelCount];
  float refractionIndex = 1.0f;
  float bumpStrength = 1.0f;
  uint8_t lineFlag = 0;
  float additiveTransparency = 0;
};

struct sClip {
  int type = 3;  // 0 still, 1 sequence, 2 reference, 3 unusable
  std::string fileName;
  int referencedClip = 0;
  int clipIndex = 0;
  uint8_t negative = 0;
};

struct sEnvelopeKey {
  double time;
  float value;
  int spanType;
};

struct sEnvelope {
  uint32_t index = 0;
  int type = 16;
  int preBehaviour = 1;
  int postBehaviour = 1;
  std::vector<sEnvelopeKey> keys;
};

class cModelLWO : public cModel {
 public:
  cModelLWO() = default;
  ~cModelLWO() override;

  void Clear() override;
  bool Load() override;
  void ClearLoader();

  // Primitive readers: big-endian, from a cursor that cannot pass its chunk. A read past the end yields 0.
  static uint32_t ReadU2(cByteReader& in);
  static uint32_t ReadU4(cByteReader& in);
  static float ReadF4(cByteReader& in);
  static uint32_t ReadVX(cByteReader& in);
  // Keeps at most maximum - 1 (and at most 1023) characters; an empty string leaves target as it was.
  static void ReadString(cByteReader& in, std::string* target, size_t maximum);
  static bool ReadFormHeader(cByteReader& in, uint32_t* formType);

  // LWOB.
  void ReadLWOB(cByteReader form);
  void ReadPOLSLWOB(cByteReader chunk);
  void ReadSurfaceLWOB(cByteReader chunk);
  sTextureLayer* ReadTextureTypeLWOB(std::vector<sTextureLayer>* list, cByteReader sub);

  // LWO2 and LXOB.
  void ReadLWO2(cByteReader form);
  void ReadPoints(cByteReader chunk);
  void ReadTags(cByteReader chunk);
  void ReadPOLS(cByteReader chunk);
  void ReadPolygonTags(cByteReader chunk);
  void ReadVertexMap(cByteReader chunk, bool discontinuous);
  void ReadEnvelope(cByteReader chunk);

  // Surfaces, clips and textures.
  void ReadSurface(cByteReader chunk);
  void ReadTextureBlock(sSurface* surface, uint32_t blockId, cByteReader block);
  void ReadBlockHeader(cByteReader header, sTextureLayer* layer);
  void ReadImageMap(cByteReader rest, sTextureLayer* layer);
  void ReadShaderBlock(sSurface* surface, cByteReader block);
  void ReadClip(cByteReader chunk);
  void MapTagsToSurfaces();
  void ResolveClipReferences();
  static void SurfaceToMaterial(const sSurface& surface, SCENE::sMaterial* material);
  bool FindSurfaceTexture(sLayer* layer, const sSurface& surface, const std::vector<int>& faceList,
                          SCENE::sMesh* mesh);
  bool FindLayerTexture(const std::vector<sTextureLayer>& list, const sUVChannel& map, SCENE::sMesh* mesh);
  bool LoadLayerTexture(SCENE::sMesh* mesh, const sTextureLayer& layer);
  bool LoadTextureFile(const char* imageName, SCENE::sMesh* mesh);
  static void FixImageName(std::string* name);
  static DWORD WrapToAddressMode(int wrapMode);

  // Vertex maps and point splitting.
  static void DuplicateVertexInMaps(sLayer* layer, int a, int q);
  sUVChannel* FindOrAddUVChannel(sLayer* layer, const std::string& name);
  static void LinkDuplicateVertex(sLayer* layer, int p, int q);
  static void SetVertexMapValue(sLayer* layer, sVertexMap* map, int p, const float* values);
  // Gives vertex p of the map its own copy of the chain write that reaches it, when one does.
  static void SettleVertex(const sLayer* layer, sVertexMap* map, int p);
  // Lays every chain write of the layer's maps into their values.
  static void SettleMaps(sLayer* layer);

  // Building.
  bool BuildLayer(sLayer* layer);
  sVector3 SmoothNormal(int point, int face, float angle) const;
  bool BuildNodeTree();
  static bool IsDefaultLayerName(const std::string& name);

  std::vector<std::unique_ptr<sLayer>> layers;
  sLayer* currentLayer = nullptr;
  std::vector<std::string> tags;
  std::vector<int> tagMap;
  std::vector<sSurface> surfaces;
  std::vector<sClip> clips;
  std::vector<sEnvelope> envelopes;
  bool secondGeneration = false;

 private:
  struct sLayerNode {
    SCENE::sNode* node;
    uint16_t number;
    uint16_t parent;
    bool attached;
  };
  void AttachChildLayers(SCENE::sNode* node, uint16_t key, int depth);
  // Appends a point split off from c to the layer and returns it.
  int SplitPoint(sLayer* layer, int c);

  std::vector<sLayerNode> nodes_;
  int defaultSurface_ = -1;
  int unnamedLayers_ = 0;
  // The corners of the layer being built, grouped by point: one block of (face, face normal) entries.
  std::vector<int> cornerStart_;
  std::vector<int> cornerFace_;
  std::vector<sVector3> faceNormals_;
  const sLayer* buildLayer_ = nullptr;
};

}  // namespace LWO
