// The .x file interfaces: text and binary files, templates, data in template layout, references, bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "platform/d3dx9.h"
#include "tools/fixture_file.h"
#include "tools/xfile_samples.h"

namespace {

constexpr GUID kHeader = {0x3D82AB43, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
constexpr GUID kMaterial = {0x3D82AB4D, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
constexpr GUID kSample = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// GetName is called twice: without a buffer it gives the size with the terminator, so "Red" gives
// 4, and then it fills the buffer. The '?' fill lets the check on the last character prove that
// the terminator was written. The result drops it, so an unnamed object gives "".
std::string NameOf(ID3DXFileData* data) {
  SIZE_T size = 0;
  EXPECT_EQ(data->GetName(nullptr, &size), D3D_OK);
  std::string name(size, '?');
  EXPECT_EQ(data->GetName(name.data(), &size), D3D_OK);
  EXPECT_EQ(name.back(), '\0');
  name.pop_back();
  return name;
}

GUID TypeOf(ID3DXFileData* data) {
  GUID type{};
  EXPECT_EQ(data->GetType(&type), D3D_OK);
  return type;
}

// Lock hands out a pointer into the object's own storage, so the bytes are copied out here. String
// members are copied as pointers, not as text: they stay readable while the document that owns the
// characters lives, which the objects kept in held_ see to.
std::vector<uint8_t> BytesOf(ID3DXFileData* data) {
  SIZE_T size = 0;
  const void* bytes = nullptr;
  EXPECT_EQ(data->Lock(&size, &bytes), D3D_OK);
  std::vector<uint8_t> out(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
  data->Unlock();
  return out;
}

// Reads a value at a byte offset. memcpy is needed because packed members can lie at addresses
// unaligned for their type, such as a DWORD at offset 2. When the value would run past the end,
// the result is zero and nothing outside is read.
template <class T>
T At(const std::vector<uint8_t>& bytes, size_t offset) {
  T v{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof(T));
  return v;
}

// Owns a file object and an enumeration of one file; children are fetched by path of indices.
class XFileTest : public testing::Test {
 protected:
  // The data objects hold their own share of the parsed document, so their order against the
  // enumeration object does not matter. The null checks serve tests whose last Open failed.
  void TearDown() override {
    for (ID3DXFileData* d : held_) d->Release();
    if (objects_) objects_->Release();
    if (file_) file_->Release();
  }
  // The file object is made on the first call and kept, so templates registered by one call still
  // serve the next. CreateEnumObject sets objects_ to null before anything else, so a test that
  // opens a second file must release the old enumeration first or its reference is lost.
  HRESULT Open(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>* templates = nullptr) {
    if (!file_ && FAILED(D3DXFileCreate(&file_))) return E_FAIL;
    if (templates) {
      HRESULT hr = file_->RegisterTemplates(templates->data(), templates->size());
      if (FAILED(hr)) return hr;
    }
    const std::string path = dir_.Write("model.x", bytes);
    return file_->CreateEnumObject(path.c_str(), D3DXF_FILELOAD_FROMFILE, &objects_);
  }
  // n starts at 0, so a call that fails reads as a file without objects.
  SIZE_T TopCount() {
    SIZE_T n = 0;
    objects_->GetChildren(&n);
    return n;
  }
  // GetChild makes a new wrapper on each call, so Top(0) called twice gives two pointers over one
  // parsed object. Each wrapper goes into held_ for TearDown to release, and the tests can use the
  // raw pointers freely until then.
  ID3DXFileData* Top(SIZE_T i) {
    ID3DXFileData* d = nullptr;
    EXPECT_EQ(objects_->GetChild(i, &d), D3D_OK);
    if (d) held_.push_back(d);
    return d;
  }
  ID3DXFileData* Child(ID3DXFileData* parent, SIZE_T i) {
    ID3DXFileData* d = nullptr;
    EXPECT_EQ(parent->GetChild(i, &d), D3D_OK);
    if (d) held_.push_back(d);
    return d;
  }
  SIZE_T ChildCount(ID3DXFileData* parent) {
    SIZE_T n = 0;
    parent->GetChildren(&n);
    return n;
  }

  tools::FixtureDir dir_;
  ID3DXFile* file_ = nullptr;
  ID3DXFileEnumObject* objects_ = nullptr;
  std::vector<ID3DXFileData*> held_;
};

TEST_F(XFileTest, TextFileGivesObjectsChildrenAndReferencesInFileOrder) {
  ASSERT_EQ(Open(tools::TextBytes(tools::kSkinnedQuadsText)), D3D_OK);
  ASSERT_EQ(TopCount(), 3u);
  ID3DXFileData* header = Top(0);
  EXPECT_EQ(TypeOf(header), kHeader);
  EXPECT_EQ(NameOf(header), "");
  const std::vector<uint8_t> h = BytesOf(header);
  ASSERT_EQ(h.size(), 8u);  // WORD, WORD, DWORD packed
  EXPECT_EQ(At<uint16_t>(h, 0), 1u);
  EXPECT_EQ(At<uint32_t>(h, 4), 1u);

  ID3DXFileData* red = Top(1);
  EXPECT_EQ(TypeOf(red), kMaterial);
  EXPECT_EQ(NameOf(red), "Red");
  ASSERT_EQ(BytesOf(red).size(), 44u);  // ColorRGBA, FLOAT, ColorRGB, ColorRGB
  // The ColorRGBA takes 16 bytes, which puts the FLOAT at offset 16. The two ColorRGB values of 12
  // bytes each then bring the total to 16 + 4 + 24 = 44.
  EXPECT_EQ(At<float>(BytesOf(red), 16), 300.0f);
  ID3DXFileData* texture = Child(red, 0);
  // The temporary vector holds only the pointer. The characters belong to the parsed object, so
  // the pointer outlives the vector.
  const char* texture_name = At<const char*>(BytesOf(texture), 0);
  ASSERT_NE(texture_name, nullptr);
  EXPECT_STREQ(texture_name, "C:\\models\\red.png");

  ID3DXFileData* root = Top(2);
  EXPECT_EQ(TypeOf(root), TID_D3DRMFrame);
  EXPECT_EQ(NameOf(root), "Root");
  ASSERT_EQ(ChildCount(root), 2u);
  ID3DXFileData* matrix = Child(root, 0);
  EXPECT_EQ(TypeOf(matrix), TID_D3DRMFrameTransformMatrix);
  const std::vector<uint8_t> m = BytesOf(matrix);
  ASSERT_EQ(m.size(), 64u);
  // Element 12 of the 16 floats, the first of the last row, is at 12 * 4 = 48.
  EXPECT_EQ(At<float>(m, 48), 10.0f);
  EXPECT_EQ(At<float>(m, 56), 30.0f);
  ID3DXFileData* bone = Child(root, 1);
  EXPECT_EQ(NameOf(bone), "Bone1");
  ID3DXFileData* mesh = Child(bone, 1);
  EXPECT_EQ(TypeOf(mesh), TID_D3DRMMesh);
  EXPECT_EQ(NameOf(mesh), "Quads");
  EXPECT_EQ(ChildCount(mesh), 7u);
  const std::vector<uint8_t> v = BytesOf(mesh);
  // nVertices, 6 Vectors, nFaces, then faces of 1 + 4 DWORDs each.
  ASSERT_EQ(v.size(), 4u + 6 * 12 + 4 + 2 * 20);
  EXPECT_EQ(At<uint32_t>(v, 0), 6u);
  // Vertices follow the 4-byte count at 12 bytes each, so the x of the sixth is at 4 + 60 = 64.
  EXPECT_EQ(At<float>(v, 4 + 5 * 12), 2.0f);
  EXPECT_EQ(At<uint32_t>(v, 76), 2u);
  // Faces start at 80 and the first takes 20 bytes, so the second starts at 100 with its index
  // count. Its fourth index is 16 bytes on, at 116, and ends the 120 bytes.
  EXPECT_EQ(At<uint32_t>(v, 80 + 20 + 16), 4u);  // the last index of the second face

  ID3DXFileData* list = Child(mesh, 3);
  ASSERT_EQ(ChildCount(list), 2u);
  // The wrapper of a reference points at the target itself, so name, type and children are the
  // target's. The flag belongs to the link from the list, not to the material.
  ID3DXFileData* by_reference = Child(list, 0);
  EXPECT_TRUE(by_reference->IsReference());
  EXPECT_EQ(NameOf(by_reference), "Red");
  EXPECT_EQ(TypeOf(by_reference), kMaterial);
  EXPECT_EQ(ChildCount(by_reference), 1u);  // the target's own TextureFilename
  ID3DXFileData* inline_material = Child(list, 1);
  EXPECT_FALSE(inline_material->IsReference());
  EXPECT_EQ(NameOf(inline_material), "");

  ID3DXFileData* out_of_range = nullptr;
  // Index 2 is the first past the two children. GetChild clears its output before it checks the
  // index, so the pointer ends up null.
  EXPECT_TRUE(FAILED(list->GetChild(2, &out_of_range)));
  EXPECT_EQ(out_of_range, nullptr);
  char small[3];
  SIZE_T size = sizeof(small);
  // "Quads" needs 6 bytes with its terminator, so a buffer of 3 is refused.
  EXPECT_TRUE(FAILED(mesh->GetName(small, &size)));
}

TEST_F(XFileTest, BinaryFilesWithBothFloatSizesGiveTheSameData) {
  for (bool doubles : {false, true}) {
    SCOPED_TRACE(doubles ? "0064" : "0032");
    // Open overwrites objects_, so the enumeration of the previous round is released first. Data
    // objects from that round stay valid in held_, since they share their own document.
    if (objects_) objects_->Release();
    objects_ = nullptr;
    ASSERT_EQ(Open(tools::BinarySample(doubles)), D3D_OK);
    ASSERT_EQ(TopCount(), 3u);
    // The declared template: WORD, DWORD, FLOAT, DOUBLE, two string pointers, packed.
    ID3DXFileData* sample = Top(1);
    EXPECT_EQ(TypeOf(sample), kSample);
    EXPECT_EQ(NameOf(sample), "S1");
    const std::vector<uint8_t> s = BytesOf(sample);
    // The numbers take 2 + 4 + 4 + 8 = 18 bytes, and the first string pointer follows at 18
    // without padding.
    ASSERT_EQ(s.size(), 2u + 4 + 4 + 8 + 2 * sizeof(char*));
    EXPECT_EQ(At<uint16_t>(s, 0), 7u);
    EXPECT_EQ(At<uint32_t>(s, 2), 0x01020304u);
    EXPECT_EQ(At<float>(s, 6), 1.5f);
    EXPECT_EQ(At<double>(s, 10), 2.25);
    EXPECT_STREQ(At<const char*>(s, 18), "one");
    EXPECT_STREQ(At<const char*>(s, 18 + sizeof(char*)), "two");

    ID3DXFileData* root = Top(2);
    EXPECT_EQ(NameOf(root), "Root");
    ASSERT_EQ(ChildCount(root), 2u);
    const std::vector<uint8_t> m = BytesOf(Child(root, 0));
    ASSERT_EQ(m.size(), 64u);  // 32-bit floats whatever the file's float size
    EXPECT_EQ(At<float>(m, 48), 4.0f);
    EXPECT_EQ(At<float>(m, 52), 5.0f);
    ID3DXFileData* mesh = Child(root, 1);
    EXPECT_EQ(TypeOf(mesh), TID_D3DRMMesh);
    const std::vector<uint8_t> v = BytesOf(mesh);
    // Three vertices take 36 bytes, and the single face takes 16: its index count and three
    // indices.
    ASSERT_EQ(v.size(), 4u + 3 * 12 + 4 + 16);
    EXPECT_EQ(At<float>(v, 4 + 12 + 4), 1.0f);  // y of the second vertex
    ID3DXFileData* list = Child(mesh, 1);
    ID3DXFileData* texture = Child(Child(list, 0), 0);
    EXPECT_STREQ(At<const char*>(BytesOf(texture), 0), "tri.png");
  }
}

TEST_F(XFileTest, ReferencesToNoFinishedObjectAreLeftOut) {
  // Each file: a frame holding its matrix and a reference to no object read to its end, then a frame B.
  const std::string matrix = "FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }";
  const struct {
    const char* what;
    std::string reference;
  } cases[] = {
      {"missing", "{ Nowhere }"},
      {"around it, a cycle", "{ A }"},
      {"further on", "{ B }"},
      {"missing, by id", "{ <01010101-0101-0101-0101-010101010101> }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (objects_) objects_->Release();
    objects_ = nullptr;
    ASSERT_EQ(Open(tools::TextBytes("xof 0302txt 0032 Frame A { " + matrix + " " + c.reference + " } Frame B {}")),
              D3D_OK);
    ASSERT_EQ(TopCount(), 2u);
    // The matrix stays the only child because an unresolved reference is skipped, not treated as
    // an error. "{ A }" finds nothing since A becomes known by name only at its closing brace, and
    // "{ B }" since B has not been read yet.
    ASSERT_EQ(ChildCount(Top(0)), 1u);
    EXPECT_EQ(TypeOf(Child(Top(0), 0)), TID_D3DRMFrameTransformMatrix);
    EXPECT_EQ(NameOf(Top(1)), "B");
  }
}

TEST_F(XFileTest, AnimationKeysPackTheirTimedKeysAndReferToTheirFrame) {
  using W = tools::XBinaryWriter;
  W w(true);
  // Arm must be complete before the animation names it. In the other order the reference would be
  // left out and the animation would have 2 children instead of 3.
  w.Open("Frame", "Arm").Close();
  w.Open("AnimationSet", "Wave").Open("Animation").Reference("Arm");
  w.Open("AnimationOptions").Ints({1, 0}).Close();
  // Position keys: keyType 2, two keys of three values.
  w.Open("AnimationKey").Ints({2, 2, 0, 3}).Floats({1, 2, 3}).Ints({80, 3}).Floats({4, 5, 6}).Close();
  w.Close().Close();
  ASSERT_EQ(Open(w.bytes), D3D_OK);
  ASSERT_EQ(TopCount(), 2u);
  ID3DXFileData* set = Top(1);
  EXPECT_EQ(TypeOf(set), TID_D3DRMAnimationSet);
  ID3DXFileData* animation = Child(set, 0);
  EXPECT_EQ(TypeOf(animation), TID_D3DRMAnimation);
  ASSERT_EQ(ChildCount(animation), 3u);
  ID3DXFileData* frame = Child(animation, 0);
  EXPECT_TRUE(frame->IsReference());
  EXPECT_EQ(NameOf(frame), "Arm");
  EXPECT_EQ(TypeOf(frame), TID_D3DRMFrame);
  EXPECT_EQ(BytesOf(Child(animation, 1)).size(), 8u);
  ID3DXFileData* key = Child(animation, 2);
  EXPECT_EQ(TypeOf(key), TID_D3DRMAnimationKey);
  const std::vector<uint8_t> k = BytesOf(key);
  // Each key is a time, a value count and three floats, 20 bytes in all. The first starts at 8 and
  // the second at 28, so the second's time is at 28, its count at 32 and its last float at 36 + 8
  // = 44.
  ASSERT_EQ(k.size(), 8u + 2 * (8 + 12));
  EXPECT_EQ(At<uint32_t>(k, 0), 2u);
  EXPECT_EQ(At<uint32_t>(k, 4), 2u);
  EXPECT_EQ(At<uint32_t>(k, 28), 80u);
  EXPECT_EQ(At<uint32_t>(k, 32), 3u);
  EXPECT_EQ(At<float>(k, 44), 6.0f);
}

TEST_F(XFileTest, RegisteredBinaryTemplatesServeTheFilesThatUseThem) {
  using W = tools::XBinaryWriter;
  W block(true);
  block.Token(W::kTemplate).Name("Pair").Token(W::kOBrace).Guid(0xABCDEF01, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10});
  block.Token(W::kDword).Name("count").Token(W::kSemicolon);
  // Declares values[count][2]: the first dimension is read from the member before it, the second
  // is fixed.
  block.Token(W::kArray).Token(W::kSword).Name("values").Token(W::kOBracket).Name("count").Token(W::kCBracket);
  block.Token(W::kOBracket).Integer(2).Token(W::kCBracket).Token(W::kSemicolon);
  block.Token(W::kCBrace);
  const std::string text = "xof 0302txt 0064\nPair P { 2; -1, 2, 3, -4; }\n";
  EXPECT_TRUE(FAILED(Open(tools::TextBytes(text))));  // unknown until registered
  ASSERT_EQ(Open(tools::TextBytes(text), &block.bytes), D3D_OK);
  ASSERT_EQ(TopCount(), 1u);
  const std::vector<uint8_t> p = BytesOf(Top(0));
  // A count of 2 gives 2 * 2 = 4 SWORDs after the DWORD, at offsets 4, 6, 8 and 10.
  ASSERT_EQ(p.size(), 4u + 4 * 2);
  EXPECT_EQ(At<int16_t>(p, 4), -1);
  EXPECT_EQ(At<int16_t>(p, 10), -4);
}

TEST_F(XFileTest, TextFormsWritersUse) {
  // Loose separators, comments of both kinds, a UUID on an object, a reference by UUID, numbers as writers
  // print them, names that begin with digits.
  const std::string text =
      "xof 0303txt 0032\n"
      "# comment\n"
      "Frame 1Box { <11111111-2222-3333-4444-555555555555>\n"
      "  FrameTransformMatrix { 1.0,0,0,0,0,1,0,0,0,0,1,0,-1.5e1,+2,.5,1.#QNAN0;;, }\n"
      "}\n"
      "Frame Other { { <11111111-2222-3333-4444-555555555555> } }\n";
  ASSERT_EQ(Open(tools::TextBytes(text)), D3D_OK);
  ASSERT_EQ(TopCount(), 2u);
  ID3DXFileData* box = Top(0);
  EXPECT_EQ(NameOf(box), "1Box");
  const std::vector<uint8_t> m = BytesOf(Child(box, 0));
  ASSERT_EQ(m.size(), 64u);
  // The last row is written as -1.5e1, +2, .5 and 1.#QNAN0, and fills offsets 48 to 60.
  EXPECT_EQ(At<float>(m, 48), -15.0f);
  EXPECT_EQ(At<float>(m, 52), 2.0f);
  EXPECT_EQ(At<float>(m, 56), 0.5f);
  EXPECT_TRUE(std::isnan(At<float>(m, 60)));
  ID3DXFileData* reference = Child(Top(1), 0);
  EXPECT_TRUE(reference->IsReference());
  EXPECT_EQ(NameOf(reference), "1Box");
}

// MSZIP: the file's header with the format word replaced, the expanded size, then blocks of at most `block`
// bytes, each deflated with the bytes before it as its dictionary.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& file, const char* format, size_t block) {
  std::vector<uint8_t> out(file.begin(), file.begin() + 16);
  std::memcpy(out.data() + 8, format, 4);
  const uint32_t total = uint32_t(file.size());
  out.insert(out.end(), reinterpret_cast<const uint8_t*>(&total), reinterpret_cast<const uint8_t*>(&total) + 4);
  for (size_t at = 16; at < file.size(); at += block) {
    const size_t n = std::min(block, file.size() - at);
    // Each block gets a stream of its own, which Z_FINISH can then bring to its end. Only the
    // dictionary links it to the blocks before.
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The history starts after the 16 header bytes, because the reader's expanded output does not
    // contain them. With blocks of 300, the third starts at 616 and has 600 bytes of history.
    const size_t history = std::min<size_t>(at - 16, 32768);
    if (history) deflateSetDictionary(&z, file.data() + at - history, uInt(history));
    std::vector<uint8_t> packed(deflateBound(&z, uLong(n)) + 2);
    packed[0] = 'C';
    packed[1] = 'K';
    z.next_in = const_cast<Bytef*>(file.data() + at);
    z.avail_in = uInt(n);
    z.next_out = packed.data() + 2;
    z.avail_out = uInt(packed.size() - 2);
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(packed.size() - z.avail_out);
    deflateEnd(&z);
    // Both sizes are WORDs, so a block must stay below 65536 bytes. The stored size counts the two
    // signature bytes as well.
    const uint16_t sizes[2] = {uint16_t(n), uint16_t(packed.size())};
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(sizes), reinterpret_cast<const uint8_t*>(sizes) + 4);
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

TEST_F(XFileTest, CompressedFilesReadAsTheirExpandedForm) {
  const std::vector<uint8_t> text = tools::TextBytes(tools::kSkinnedQuadsText);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"text in blocks that use the ones before", Compress(text, "tzip", 300)},
      {"binary", Compress(tools::BinarySample(true), "bzip", 32768)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (objects_) objects_->Release();
    objects_ = nullptr;
    ASSERT_EQ(Open(c.bytes), D3D_OK);
    ASSERT_EQ(TopCount(), 3u);
    EXPECT_EQ(NameOf(Top(2)), "Root");
    EXPECT_EQ(ChildCount(Top(2)), 2u);
  }
  std::vector<uint8_t> damaged = Compress(text, "tzip", 300);
  // Header, total size and block sizes take 16 + 4 + 4 = 24 bytes, so 'C' is at 24 and the flipped
  // 'K' at 25.
  damaged[16 + 4 + 4 + 1] ^= 0xFF;  // the first block's signature
  if (objects_) objects_->Release();
  objects_ = nullptr;
  EXPECT_TRUE(FAILED(Open(damaged)));
  std::vector<uint8_t> cut = Compress(text, "tzip", 300);
  cut.resize(cut.size() - 10);
  EXPECT_TRUE(FAILED(Open(cut)));
}

TEST_F(XFileTest, BadFilesFail) {
  using W = tools::XBinaryWriter;
  std::string deep = "xof 0302txt 0032\n";
  // 400 levels exceed kMaxObjectDepth, so parsing stops at level 257, before the closing braces
  // are reached.
  for (int i = 0; i < 400; ++i) deep += "Frame {";
  for (int i = 0; i < 400; ++i) deep += "}";
  W short_list;
  short_list.Open("Frame", "F").Open("FrameTransformMatrix").Ints({}).Close().Close();
  short_list.bytes.resize(short_list.bytes.size() - 4);  // the list's count then runs past the end
  std::string doubling = "xof 0302txt 0032\nFrame F0 {}\n";  // each frame names the one before twice
  // Walked with references followed, F0 is 1 object and Fn is twice the one before plus 1, so F23
  // is 2^24 - 1. That alone is within kMaxExpandedObjects, but the sum over F0 to F23 is not, and
  // the parser stops there.
  for (int i = 1; i < 40; ++i) {
    const std::string before = "{F" + std::to_string(i - 1) + "}";
    doubling += "Frame F" + std::to_string(i) + " { " + before + " " + before + " }\n";
  }
  W huge_list;
  // The list holds the vertex count alone. The count of 1073741824 is far above the parser's
  // element budget for so small a file, so it is refused before room for vertices is made.
  huge_list.Open("Mesh").Ints({0x40000000}).Close();
  std::vector<uint8_t> truncated = tools::BinarySample(false);
  truncated.resize(truncated.size() - 9);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not an x file", tools::TextBytes("xof_0302txt 0032 Frame {}")},
      {"unknown version", tools::TextBytes("xof 0201txt 0032 Frame {}")},
      {"unknown format", tools::TextBytes("xof 0302abc 0032 Frame {}")},
      {"unknown float size", tools::TextBytes("xof 0302txt 0016 Frame {}")},
      {"unknown template", tools::TextBytes("xof 0302txt 0032 Spline {}")},
      {"unclosed object", tools::TextBytes("xof 0302txt 0032 Frame { Frame {} ")},
      {"unterminated string", tools::TextBytes("xof 0302txt 0032 TextureFilename { \"a.png; }")},
      {"missing member", tools::TextBytes("xof 0302txt 0032 Vector { 1; 2; }")},
      {"array longer than the file", tools::TextBytes("xof 0302txt 0032 Mesh { 99999999; 1;2;3;; }")},
      {"template of an unknown type",
       tools::TextBytes("xof 0302txt 0032 template T { <01010101-0101-0101-0101-010101010101> Spline s; }")},
      {"array sized by an unknown member",
       tools::TextBytes("xof 0302txt 0032 template T { <01010101-0101-0101-0101-010101010101> array DWORD a[n]; }")},
      {"deep nesting", tools::TextBytes(deep)},
      {"references that multiply", tools::TextBytes(doubling)},
      {"binary list past the end", short_list.bytes},
      {"binary count without values", huge_list.bytes},
      {"truncated binary", truncated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (objects_) objects_->Release();
    objects_ = nullptr;
    EXPECT_TRUE(FAILED(Open(c.bytes)));
    // The output is cleared on entry and set only after a parse that succeeds.
    EXPECT_EQ(objects_, nullptr);
  }
  EXPECT_TRUE(FAILED(file_->CreateEnumObject(dir_.Path("missing.x").c_str(), D3DXF_FILELOAD_FROMFILE, &objects_)));
  // The 27 bytes leave out the terminator and end with the brace, which stands where the
  // template's name has to be.
  EXPECT_TRUE(FAILED(file_->RegisterTemplates("xof 0302txt 0032 template {", 27)));
}

}  // namespace
