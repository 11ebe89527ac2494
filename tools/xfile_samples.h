// Small .x files for the tests and the fuzzing seeds: a text file with frames and a skinned two-bone mesh, a
// binary file (32- or 64-bit floats) with a declared template, a frame and a mesh with its material, and the
// text of squares, frame matrices and skins to build files of frames, references and bones from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/xfile_writer.h"

namespace tools {

// The values of a Matrix4x4 moving by (x, y, z), and a FrameTransformMatrix of it.
inline std::string XTranslationValues(float x, float y, float z) {
  return "1,0,0,0, 0,1,0,0, 0,0,1,0, " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) +
         ",1;;";
}
inline std::string XTranslationText(float x, float y, float z) {
  return "FrameTransformMatrix { " + XTranslationValues(x, y, z) + " }\n";
}

// Mesh `name`: the square (-1, -1) to (1, 1) in z = 0 moved by (x, y, z), with both windings so that neither is
// culled; `inner` is written inside the Mesh after its faces.
inline std::string XSquareMeshText(const std::string& name, float x, float y, float z, const std::string& inner = "") {
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  std::string out = "Mesh " + name + " {\n  4;\n";
  for (int i = 0; i < 4; ++i)
    out += "  " + std::to_string(corners[i][0] + x) + "; " + std::to_string(corners[i][1] + y) + "; " +
           std::to_string(z) + ";" + (i < 3 ? "," : ";") + "\n";
  return out + "  4;\n  3; 0, 1, 2;,\n  3; 0, 2, 3;,\n  3; 0, 2, 1;,\n  3; 0, 3, 2;;\n" + inner + "}\n";
}

// The skin of a square: one bone moving its four vertices wholly, its offset matrix moving by (x, y, z).
inline std::string XSquareSkinText(const std::string& bone, float x, float y, float z) {
  return "XSkinMeshHeader { 1; 1; 1; }\nSkinWeights { \"" + bone + "\"; 4; 0, 1, 2, 3; 1.0, 1.0, 1.0, 1.0;\n  " +
         XTranslationValues(x, y, z) + " }\n";
}

// A square skinned to one bone: its mesh coordinates lie 100 units along x, the bone's offset takes them back
// to the origin and the bone's frame stands 5 up, so it is drawn around (0, 5, 0).
inline std::string XSkinnedAwayText() {
  return "xof 0303txt 0032\nFrame Root {\n  Frame Bone { " + XTranslationText(0, 5, 0) + "}\n" +
         XSquareMeshText("Skin", 100, 0, 0, XSquareSkinText("Bone", -100, 0, 0)) + "}\n";
}

// Frame Body (a square 3 to the left) drawn again by reference inside Frame Copy (6 to the right): squares
// around x = -3 and x = 3.
inline std::string XFrameReferenceText() {
  return "xof 0303txt 0032\nFrame Body {\n" + XTranslationText(-3, 0, 0) + XSquareMeshText("Square", 0, 0, 0) +
         "}\nFrame Copy {\n" + XTranslationText(6, 0, 0) + "  { Body }\n}\n";
}

// Mesh Square at the top level (at the origin) and by reference in Frame Moved, 6 to the right.
inline std::string XMeshReferenceText() {
  return "xof 0303txt 0032\n" + XSquareMeshText("Square", 0, 0, 0) + "Frame Moved {\n" +
         XTranslationText(6, 0, 0) + "  { Square }\n}\n";
}

// A square in Frame A beside a reference to no object, and beside a frame referring back to A twice.
inline std::string XMissingReferenceText() {
  return "xof 0303txt 0032\nFrame A {\n" + XSquareMeshText("Square", 0, 0, 0) + "  { Nowhere }\n}\n";
}
inline std::string XReferenceCycleText() {
  return "xof 0303txt 0032\nFrame A {\n" + XSquareMeshText("Square", 0, 0, 0) + "  Frame B { { A } { A } }\n}\n";
}

// Two quads side by side, sharing the edge from vertex 1 to vertex 2 but with different normals there, so
// those two vertices are split. Bone1 moves vertices 0, 1 (half) and 3; Bone2 moves 1 (half) and 2.
inline const char kSkinnedQuadsText[] = R"(xof 0303txt 0032
// Written by hand.
Header { 1; 0; 1; }
Material Red {
  1.000000; 0.000000; 0.000000; 1.000000;;
  300.0;
  0.5; 0.5; 0.5;;
  0.0; 0.0; 0.25;;
  TextureFilename { "C:\models\red.png"; }
}
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,20,30,1;; }
  Frame Bone1 {
    FrameTransformMatrix { 2.0,0,0,0, 0,2.0,0,0, 0,0,2.0,0, 0,0,0,1.0;; }
    Mesh Quads {
      6;
      0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 1.0; 1.0; 0.0;, 0.0; 1.0; 0.0;, 2.0; 0.0; 0.0;, 2.0; 1.0; 0.0;;
      2;
      4; 0, 3, 2, 1;,
      4; 1, 2, 5, 4;;
      MeshNormals {
        2; 0.0; 0.0; -1.0;, 0.0; 1.0; 0.0;;
        2; 4; 0, 0, 0, 0;, 4; 1, 1, 1, 1;;
      }
      MeshTextureCoords { 6; 0.0; 0.0;, 0.5; 0.0;, 0.5; 1.0;, 0.0; 1.0;, 1.0; 0.0;, 1.0; 1.0;; }
      MeshVertexColors { 2; 0; 1.0; 0.0; 0.0; 1.0;;, 5; 0.0; 0.0; 1.0; 0.5;;; }
      MeshMaterialList {
        2; 2; 0, 1;;
        { Red }
        Material { 0.0; 0.0; 1.0; 1.0;; 5.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }
      }
      XSkinMeshHeader { 2; 4; 2; }
      SkinWeights {
        "Bone1"; 3; 0, 1, 3; 1.0, 0.5, 1.0;
        1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0;;
      }
      SkinWeights {
        "Bone2"; 2; 1, 2; 0.5, 1.0;
        1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, -1.0, 0.0, 0.0, 1.0;;
      }
    }
  }
}
)";

// A binary file: Header; a declared template "Sample" {WORD w; DWORD d; FLOAT f; DOUBLE g; array STRING s[2];}
// and one object of it; Frame "Root" with a translation (4, 5, 6) holding Mesh "Tri" (one triangle with a normal
// per corner and a material "Shiny" with texture "tri.png").
inline std::vector<uint8_t> BinarySample(bool doubles) {
  using W = XBinaryWriter;
  W w(doubles);
  w.Open("Header").Ints({1, 0, 1}).Close();
  w.Token(W::kTemplate).Name("Sample").Token(W::kOBrace);
  w.Guid(0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8});
  w.Token(W::kWord).Name("w").Token(W::kSemicolon);
  w.Token(W::kDword).Name("d").Token(W::kSemicolon);
  w.Token(W::kFloat).Name("f").Token(W::kSemicolon);
  w.Token(W::kDouble).Name("g").Token(W::kSemicolon);
  w.Token(W::kArray).Token(W::kString_).Name("s").Token(W::kOBracket).Integer(2).Token(W::kCBracket);
  w.Token(W::kSemicolon);
  w.Token(W::kOBracket).Token(W::kDot).Token(W::kDot).Token(W::kDot).Token(W::kCBracket);
  w.Token(W::kCBrace);
  w.Open("Sample", "S1").Ints({7, 0x01020304}).Floats({1.5, 2.25}).String("one", W::kComma).String("two").Close();
  w.Open("Frame", "Root");
  w.Open("FrameTransformMatrix").Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}).Close();
  w.Open("Mesh", "Tri");
  w.Ints({3}).Floats({0, 0, 0, 0, 1, 0, 1, 0, 0}).Ints({1, 3, 0, 1, 2});
  w.Open("MeshNormals").Ints({1}).Floats({0, 0, -1}).Ints({1, 3, 0, 0, 0}).Close();
  w.Open("MeshMaterialList").Ints({1, 1, 0});
  w.Open("Material", "Shiny").Floats({0.25, 0.5, 0.75, 1, 8, 1, 1, 1, 0, 0, 0});
  w.Open("TextureFilename").String("tri.png").Close();
  w.Close().Close();  // Material, MeshMaterialList
  w.Close().Close();  // Mesh, Frame
  return w.bytes;
}

}  // namespace tools
