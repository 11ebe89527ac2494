// The PLY loader: text and binary (either byte order) polygon files into one root node with meshes of at
// most 10,000 triangles; positions, normals (computed from the faces when the file has none) and one
// texture coordinate pair.
#pragma once

#include <cstdint>
#include <vector>

#include "models/scene/byte_reader.h"
#include "models/scene/model.h"

namespace MODEL {

enum ePlyType : int {
  kPlyInt8 = 0,
  kPlyUint8 = 1,
  kPlyInt16 = 2,
  kPlyUint16 = 3,
  kPlyInt32 = 4,
  kPlyUint32 = 5,
  kPlyFloat32 = 6,
  kPlyFloat64 = 7,
  kPlyUnknownType = 8,  // occupies no bytes
};

enum ePlyElement : int {
  kPlyVertex = 0,
  kPlyFace = 1,
  kPlyMaterial = 4,
  kPlyOtherElement = 5,
};

enum ePlyProperty : int {
  kPlyX = 0,
  kPlyY = 1,
  kPlyZ = 2,
  kPlyNx = 3,
  kPlyNy = 4,
  kPlyNz = 5,
  kPlyU = 6,
  kPlyV = 7,
  kPlyVertexIndices = 12,
  kPlyMaterialIndex = 15,
  kPlyAmbientRed = 16,
  kPlyDiffuseRed = 20,
  kPlySpecularRed = 24,
  kPlySpecularPower = 28,
  kPlyOpacity = 29,
  kPlyOtherProperty = 30,
};

struct sPlyProperty {
  int id;
  int valueType;  // for a list, the type of its items
  int countType;  // lists only
  uint8_t list;
};

struct sPlyElement {
  int kind;
  int recordCount;
  std::vector<sPlyProperty> properties;
};

// Each maps the name at text (compared as a prefix) to its code, leaving *out as preset on no match.
// ParsePlyType returns the position after the type name (after the token and its blanks when none
// matched); the other two return the position after the token and the blanks behind it.
const char* ParsePlyType(const char* text, int* type);
const char* ParsePlyProperty(const char* text, int* id);
const char* ParsePlyElement(const char* text, int* kind);

class cModelPLY : public cModel {
 public:
  cModelPLY() = default;
  ~cModelPLY() override;
  void Clear() override;
  bool Load() override;
  void ClearLoader();
  // The element records after the header; false only when a binary file cannot be reopened.
  bool ReadBody();
  // One value of the type's width from the body, in the machine's order; the number of bytes read (0 for the
  // unknown type, or when the body has ended).
  int ReadBinaryValue(int type, uint8_t* out);

  int formatCode = 3;  // 0 ascii, 1 binary little-endian, 2 binary big-endian, 3 none yet
  std::vector<sPlyElement> elements;
  std::vector<SCENE::sVertex> vertexList;
  std::vector<uint32_t> triangleList;  // three vertex indices per triangle, clamped once the body is read

 private:
  bool LoadFile();
  bool ReadHeader();
  bool ReadTextElement(const sPlyElement& element, bool computeNormals);
  bool ReadBinaryElement(const sPlyElement& element, bool computeNormals);
  // Appends the fan of a face and, when asked, notes it for the face normals.
  void AddFace(uint32_t* indices, size_t count, bool computeNormals);
  // Clamps every index to the final vertex list and, when asked, adds the face normals to its vertices.
  void FinishFaces(bool computeNormals);
  bool BuildMeshes();

  // The triangles of one face in the triangle list, kept for its normal.
  struct sPlyFace {
    size_t firstTriangle;
    size_t triangleCount;
  };
  std::vector<sPlyFace> faceList_;
  size_t verticesRead_ = 0;  // records read of the last vertex element
  sFileBytes body_;
  cByteReader reader_;
};

}  // namespace MODEL
