// The records a COLLADA document is read into before the scene is built from them, and the number
// scanners and small text helpers the document readers share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "models/scene/scene.h"

namespace COLLADA {

enum eArrayKind : int32_t { kIntArray = 1, kFloatArray = 2, kNameArray = 3 };

enum eSemantic : int32_t {
  kSemanticVertex = 0,
  kSemanticPosition = 1,
  kSemanticNormal = 2,
  kSemanticTexcoord = 3,
  kSemanticColor = 4,
  kSemanticTangent = 5,
  kSemanticBinormal = 6,
  kSemanticInput = 7,
  kSemanticOutput = 8,
  kSemanticInterpolation = 9,
  kSemanticJoint = 10,
  kSemanticWeight = 11,
  kSemanticInvBindMatrix = 12,
  kSemanticUnknown = 13,
};

enum eParamKind : int32_t {
  kParamFloat = 0,
  kParamFloat2 = 1,
  kParamFloat3 = 2,
  kParamFloat4 = 3,
  kParamSurface = 5,
  kParamSampler2D = 6,
  kParamNone = 7,
};

enum eShading : int32_t { kShadingConstant = 0, kShadingLambert = 1, kShadingPhong = 2, kShadingBlinn = 3 };

enum eTransformKind : int32_t {
  kTransformLookAt = 0,
  kTransformRotate = 1,
  kTransformTranslate = 2,
  kTransformScale = 3,
  kTransformSkew = 4,
  kTransformMatrix = 5,
};

enum eUpAxis : int32_t { kXUp = 0, kYUp = 1, kZUp = 2 };

// Arrays larger than this are refused as an allocation the load cannot make.
constexpr int32_t kMaxArrayCount = 1 << 30;

// One data array of a source. Only the values the document's text holds are stored: an element past them
// but below count reads as 0 (an empty name), as a short text gives.
struct sArray {
  explicit sArray(int32_t arrayKind) : kind(arrayKind) {}
  void Release();
  bool Holds(int64_t index) const { return index >= 0 && index < count; }
  // Element index as a float; outside when the index lies outside the array.
  float Value(int64_t index, float outside) const {
    if (!Holds(index)) return outside;
    if (kind == kFloatArray) return size_t(index) < floats.size() ? floats[size_t(index)] : 0.0f;
    if (kind == kIntArray) return size_t(index) < ints.size() ? float(ints[size_t(index)]) : 0.0f;
    return 0.0f;
  }
  const std::string& Name(int64_t index) const;

  int32_t kind;
  int32_t count = 0;
  std::string id;
  std::vector<int32_t> ints;          // int_array
  std::vector<float> floats;          // float_array
  std::vector<std::string> names;     // name_array
};

struct sAccessor {
  int32_t count = 0;
  int32_t offset = 0;
  int32_t stride = 1;
  std::string source;
  std::vector<std::string> params;
};

struct sSource {
  std::string id;
  std::unique_ptr<sArray> array;
  std::vector<sAccessor> accessors;
};

// The name at index of a source holding a name array; empty for any other source or an index past count.
std::string GetSourceName(const sSource* source, int64_t index);

struct sInput {
  int32_t semantic = kSemanticUnknown;
  int32_t offset = 0;
  int32_t set = 0;
  int32_t stride = 1;
  const sArray* array = nullptr;  // the resolved source's, not owned
  std::string source;
};

struct sGeometry {
  sGeometry();
  ~sGeometry();
  sGeometry(const sGeometry&) = delete;
  sGeometry& operator=(const sGeometry&) = delete;

  int32_t instanceCount = 0;
  std::vector<std::string> materialSymbols;
  std::vector<int32_t> positionIndices;
  SCENE::sNode* node = nullptr;  // owned until the build takes it
};

struct sNewParam {
  int32_t kind = kParamNone;
  std::string sid;
  std::string value;
  std::string samplerSource;
  // A sampler2D without these children samples as a texture does by default: wrapped and linear.
  int32_t wrapS = 1;
  int32_t wrapT = 1;
  int32_t minFilter = 2;
  int32_t magFilter = 2;
};

// Makes a parameter of kind whose value is text.
sNewParam MakeTextParam(const char* text, int32_t kind);
// The first count numbers of the parameter's value; numbers missing from the text read as 0.
void ScanParamFloats(const sNewParam& param, float* values, int count);

struct sEffect {
  std::string id;
  int32_t shading = kShadingPhong;
  float emission[4] = {0, 0, 0, 1};
  float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
  float diffuse[4] = {0.6f, 0.6f, 0.6f, 1};
  float specular[4] = {0.4f, 0.4f, 0.4f, 1};
  float transparent[4] = {0, 0, 0, 1};
  float reflective[4] = {0, 0, 0, 1};
  std::string emissionTexture;
  std::string ambientTexture;
  std::string diffuseTexture;
  std::string specularTexture;
  std::string transparentTexture;
  std::string reflectiveTexture;
  float shininess = 0.0f;
  float transparency = 20.0f;
  std::vector<sNewParam> newParams;
};

struct sMaterial {
  std::string id;
  std::string effect;
};

struct sImage {
  std::string id;
  std::string path;
};

struct sTransform {
  std::string sid;
  int32_t kind = kTransformMatrix;
  float values[16] = {};
};

struct sInstanceMaterial {
  std::string symbol;
  std::string target;
};

struct sNode {
  sNode() = default;
  ~sNode() = default;
  // The whole subtree; the copy's children have the copy as parent, the copy keeps other's parent.
  sNode(const sNode& other);
  sNode& operator=(const sNode& other);
  // Deletes the children and empties the four lists.
  void Clear();
  // Copies other into this, leaving out, at every level, the children that instance resolution added.
  void CopyDeclared(const sNode& other);

  std::string name;
  std::string id;
  std::string sid;
  sNode* parent = nullptr;
  std::vector<std::unique_ptr<sNode>> children;
  std::vector<sTransform> transforms;
  std::vector<std::string> instances;
  std::vector<sInstanceMaterial> instanceMaterials;
  std::vector<std::string> instanceNodes;
  bool instanced = false;  // added under its parent by an instance_node reference

 private:
  void CopyFrom(const sNode& other, bool declaredOnly);
};

struct sController {
  std::string id;
  std::string skinSource;
  const sSource* jointSource = nullptr;
  const sSource* invBindSource = nullptr;
  const sSource* weightSource = nullptr;
  std::vector<std::unique_ptr<sSource>> sources;
  std::vector<sInput> jointInputs;
  std::vector<sInput> weightInputs;
  std::vector<int32_t> vcount;
  std::vector<std::pair<int32_t, int32_t>> influences;
};

struct sChannel {
  std::string source;
  std::string target;
};

struct sSampler {
  std::string id;
  std::vector<sInput> inputs;
};

struct sAnimation {
  std::string name;
  std::vector<sChannel> channels;
  std::vector<std::unique_ptr<sSampler>> samplers;
  std::vector<std::unique_ptr<sSource>> sources;
  std::vector<std::unique_ptr<sAnimation>> children;
};

// Removes one leading "#".
void StripHash(std::string* text);

// Number scanners over zero-terminated text, free of the locale. Each reads the number at *text (0 when
// none starts there) and leaves *text at the byte after it; they skip nothing themselves.
float ScanFloat(const char** text);
int32_t ScanInt(const char** text);  // clamped to the 32-bit range
// Bytes 1 to 32, and bytes above 32.
inline bool IsBlankByte(unsigned char c) { return c >= 1 && c <= 32; }
inline const char* PassBlanks(const char* text) {
  while (IsBlankByte(static_cast<unsigned char>(*text))) ++text;
  return text;
}
inline const char* PassNonBlanks(const char* text) {
  while (static_cast<unsigned char>(*text) > 32) ++text;
  return text;
}

}  // namespace COLLADA
