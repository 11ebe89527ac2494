// D3DX 9 as the system calls it: math types and builders, bounding volumes, sprite, font, image files in and out.
#pragma once

#include <cmath>

#include "platform/d3d9.h"

// ---------------------------------------------------------------------------------------------------------------
// Constants and result codes

#define D3DX_PI 3.141592654f
#define D3DXToRadian(degree) ((degree) * (D3DX_PI / 180.0f))
#define D3DXToDegree(radian) ((radian) * (180.0f / D3DX_PI))

#define D3DX_DEFAULT ((UINT)-1)
#define D3DX_DEFAULT_NONPOW2 ((UINT)-2)

#define D3DX_FILTER_NONE 0x00000001
#define D3DX_FILTER_POINT 0x00000002
#define D3DX_FILTER_LINEAR 0x00000003
#define D3DX_FILTER_TRIANGLE 0x00000004
#define D3DX_FILTER_BOX 0x00000005
#define D3DX_FILTER_DITHER 0x00080000

#define D3DXERR_INVALIDMESH MAKE_D3DHRESULT(2901)
#define D3DXERR_INVALIDDATA MAKE_D3DHRESULT(2905)
#define D3DXERR_LOADEDMESHASNODATA MAKE_D3DHRESULT(2906)

// ---------------------------------------------------------------------------------------------------------------
// Math types: the D3DX layouts (row vectors, row-major matrices, translation in the fourth row).

struct D3DXVECTOR2 {
  float x, y;
  D3DXVECTOR2() = default;
  D3DXVECTOR2(float vx, float vy) : x(vx), y(vy) {}
  D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return {x + v.x, y + v.y}; }
  D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return {x - v.x, y - v.y}; }
  D3DXVECTOR2 operator*(float s) const { return {x * s, y * s}; }
  bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
  bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

struct D3DXVECTOR3 : public D3DVECTOR {
  D3DXVECTOR3() = default;
  D3DXVECTOR3(float vx, float vy, float vz) : D3DVECTOR{vx, vy, vz} {}
  D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
  D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) { x += v.x; y += v.y; z += v.z; return *this; }
  D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  D3DXVECTOR3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  D3DXVECTOR3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return {x + v.x, y + v.y, z + v.z}; }
  D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return {x - v.x, y - v.y, z - v.z}; }
  D3DXVECTOR3 operator-() const { return {-x, -y, -z}; }
  D3DXVECTOR3 operator*(float s) const { return {x * s, y * s, z * s}; }
  D3DXVECTOR3 operator/(float s) const { return {x / s, y / s, z / s}; }
  bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};
inline D3DXVECTOR3 operator*(float s, const D3DXVECTOR3& v) { return v * s; }

struct D3DXVECTOR4 {
  float x, y, z, w;
  D3DXVECTOR4() = default;
  D3DXVECTOR4(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw) {}
  bool operator==(const D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
};

struct D3DXMATRIX : public D3DMATRIX {
  D3DXMATRIX() = default;
  D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}
  D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24, float f31,
             float f32, float f33, float f34, float f41, float f42, float f43, float f44) {
    _11 = f11; _12 = f12; _13 = f13; _14 = f14;
    _21 = f21; _22 = f22; _23 = f23; _24 = f24;
    _31 = f31; _32 = f32; _33 = f33; _34 = f34;
    _41 = f41; _42 = f42; _43 = f43; _44 = f44;
  }
  float& operator()(UINT row, UINT column) { return m[row][column]; }
  float operator()(UINT row, UINT column) const { return m[row][column]; }
  D3DXMATRIX operator*(const D3DXMATRIX& b) const;
  D3DXMATRIX& operator*=(const D3DXMATRIX& b);
  bool operator==(const D3DXMATRIX& b) const;
  bool operator!=(const D3DXMATRIX& b) const { return !(*this == b); }
};

typedef D3DXMATRIX* LPD3DXMATRIX;

struct D3DXQUATERNION {
  float x, y, z, w;
  D3DXQUATERNION() = default;
  D3DXQUATERNION(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}
  bool operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
};

// r, g, b, a floats; converts to a packed 0xAARRGGBB with each component clamped to 0..1 first.
struct D3DXCOLOR {
  float r, g, b, a;
  D3DXCOLOR() = default;
  D3DXCOLOR(float cr, float cg, float cb, float ca) : r(cr), g(cg), b(cb), a(ca) {}
  D3DXCOLOR(DWORD argb);
  D3DXCOLOR(const D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
  operator DWORD() const;
  operator D3DCOLORVALUE() const { return {r, g, b, a}; }
};

static_assert(sizeof(D3DXVECTOR2) == 8 && sizeof(D3DXVECTOR3) == 12 && sizeof(D3DXVECTOR4) == 16, "layouts");
static_assert(sizeof(D3DXMATRIX) == 64 && sizeof(D3DXQUATERNION) == 16 && sizeof(D3DXCOLOR) == 16, "layouts");

// ---------------------------------------------------------------------------------------------------------------
// Math calls. Each returns its out pointer.

D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle);
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf);
D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                                      const D3DXVECTOR3* up);
// Null arguments stand for no scaling, no rotation centre and no translation.
D3DXMATRIX* WINAPI D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scaling_centre,
                                              float scaling_rotation, const D3DXVECTOR2* scaling,
                                              const D3DXVECTOR2* rotation_centre, float rotation,
                                              const D3DXVECTOR2* translation);

D3DXVECTOR2* WINAPI D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
float WINAPI D3DXVec3Length(const D3DXVECTOR3* v);
float WINAPI D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* WINAPI D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
// A zero vector normalises to zero.
D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);

// Positions are read `stride` bytes apart. D3DERR_INVALIDCALL for null pointers or a count of 0.
HRESULT WINAPI D3DXComputeBoundingBox(const D3DXVECTOR3* first, DWORD count, DWORD stride, D3DXVECTOR3* min,
                                      D3DXVECTOR3* max);
// Centre = the mean of the positions, radius = the largest distance from it.
HRESULT WINAPI D3DXComputeBoundingSphere(const D3DXVECTOR3* first, DWORD count, DWORD stride,
                                         D3DXVECTOR3* centre, float* radius);

// ---------------------------------------------------------------------------------------------------------------
// Sprite

#define D3DXSPRITE_DONOTSAVESTATE 0x00000001
#define D3DXSPRITE_ALPHABLEND 0x00000010
#define D3DXSPRITE_SORT_TEXTURE 0x00000020

// 2-D batches in screen pixels. Begin saves the device state it changes and End restores it; Flush draws what
// is queued, in the order it was queued.
struct ID3DXSprite : public IUnknown {
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  virtual HRESULT GetTransform(D3DXMATRIX* transform) = 0;
  virtual HRESULT SetTransform(const D3DXMATRIX* transform) = 0;
  virtual HRESULT Begin(DWORD flags) = 0;
  virtual HRESULT Draw(IDirect3DTexture9* texture, const RECT* source, const D3DXVECTOR3* centre,
                       const D3DXVECTOR3* position, D3DCOLOR colour) = 0;
  virtual HRESULT Flush() = 0;
  virtual HRESULT End() = 0;
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};
typedef ID3DXSprite* LPD3DXSPRITE;

HRESULT WINAPI D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);

// ---------------------------------------------------------------------------------------------------------------
// Font

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_SINGLELINE 0x00000020
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400

struct D3DXFONT_DESCA {
  INT Height;
  UINT Width;
  UINT Weight;
  UINT MipLevels;
  BOOL Italic;
  BYTE CharSet;
  BYTE OutputPrecision;
  BYTE Quality;
  BYTE PitchAndFamily;
  CHAR FaceName[32];
};
typedef D3DXFONT_DESCA* LPD3DXFONT_DESCA;

// Text is UTF-8. DrawTextA returns the height of the text laid out (0 on failure), with DT_VCENTER the distance
// from the rectangle's top to the text's bottom; with DT_CALCRECT it only measures, widening or narrowing the
// rectangle to the text. GetTextExtentPoint32A on GetDC() measures the same.
struct ID3DXFont : public IUnknown {
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  virtual HRESULT GetDescA(D3DXFONT_DESCA* desc) = 0;
  virtual HDC GetDC() = 0;
  virtual INT DrawTextA(ID3DXSprite* sprite, LPCSTR text, INT count, LPRECT rect, DWORD format,
                        D3DCOLOR colour) = 0;
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};
typedef ID3DXFont* LPD3DXFONT;

HRESULT WINAPI D3DXCreateFontIndirectA(IDirect3DDevice9* device, const D3DXFONT_DESCA* desc, ID3DXFont** font);
HRESULT WINAPI D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mip_levels,
                               BOOL italic, DWORD charset, DWORD output_precision, DWORD quality,
                               DWORD pitch_and_family, LPCSTR face, ID3DXFont** font);

// ---------------------------------------------------------------------------------------------------------------
// Image files

enum D3DXIMAGE_FILEFORMAT {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_HDR = 7,
  D3DXIFF_PFM = 8,
  D3DXIFF_FORCE_DWORD = 0x7fffffff
};

struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

HRESULT WINAPI D3DXGetImageInfoFromFileA(LPCSTR file, D3DXIMAGE_INFO* info);

// Sizes D3DX_DEFAULT (or 0) round the file's size up to powers of two and stretch the image with filtering;
// D3DX_DEFAULT_NONPOW2 keeps it. Format D3DFMT_UNKNOWN takes a 32-bit format that holds the file's pixels.
// `info` receives the file's own size and format. Palettes are not supported (pass null).
HRESULT WINAPI D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, LPCSTR file, UINT width, UINT height,
                                            UINT mip_levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mip_filter, D3DCOLOR colour_key,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);

// A8R8G8B8 and X8R8G8B8 surfaces (the back buffer included) and level 0 of such textures. X8R8G8B8 is written
// opaque. A partial source rectangle and palettes are not supported (pass null).
HRESULT WINAPI D3DXSaveSurfaceToFileA(LPCSTR file, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                                      const PALETTEENTRY* palette, const RECT* source_rect);
HRESULT WINAPI D3DXSaveTextureToFileA(LPCSTR file, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* texture,
                                      const PALETTEENTRY* palette);

// ---------------------------------------------------------------------------------------------------------------
// Buffers

struct ID3DXBuffer : public IUnknown {
  virtual LPVOID GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// ---------------------------------------------------------------------------------------------------------------
// .x files: text and binary (format 0302 and 0303, 32- or 64-bit floats), plain or MSZIP-compressed. The
// standard file, mesh, frame, animation, skinning and effect templates are known to every file object;
// RegisterTemplates adds more from a file image of template declarations, and templates a file declares hold for
// that file.

#define D3DXF_FILELOAD_FROMFILE 0x00
typedef DWORD D3DXF_FILELOADOPTIONS;

#define D3DXFERR_BADOBJECT MAKE_D3DHRESULT(900)
#define D3DXFERR_BADVALUE MAKE_D3DHRESULT(901)
#define D3DXFERR_NOTFOUND MAKE_D3DHRESULT(903)
#define D3DXFERR_FILENOTFOUND MAKE_D3DHRESULT(905)
#define D3DXFERR_BADFILETYPE MAKE_D3DHRESULT(908)
#define D3DXFERR_BADFILEVERSION MAKE_D3DHRESULT(909)
#define D3DXFERR_BADFILEFLOATSIZE MAKE_D3DHRESULT(910)
#define D3DXFERR_BADFILE MAKE_D3DHRESULT(911)
#define D3DXFERR_PARSEERROR MAKE_D3DHRESULT(912)
#define D3DXFERR_BADARRAYSIZE MAKE_D3DHRESULT(913)
#define D3DXFERR_BADDATAREFERENCE MAKE_D3DHRESULT(914)

// A data object. Lock gives its own members packed in its template's layout without padding: FLOAT as 32 bits
// whatever the file's float size, DOUBLE as 64, strings as char pointers that live as long as the object.
// Children are the nested objects and references in file order; a reference child answers as its target.
struct ID3DXFileData : public IUnknown {
  // With a null name, *size receives the length plus one; an unnamed object's name is "".
  virtual HRESULT GetName(LPSTR name, SIZE_T* size) = 0;
  virtual HRESULT Lock(SIZE_T* size, LPCVOID* data) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetType(GUID* type) = 0;
  virtual BOOL IsReference() = 0;
  virtual HRESULT GetChildren(SIZE_T* count) = 0;
  virtual HRESULT GetChild(SIZE_T index, ID3DXFileData** child) = 0;
};
typedef ID3DXFileData* LPD3DXFILEDATA;

// The top-level data objects of a file, in file order.
struct ID3DXFileEnumObject : public IUnknown {
  virtual HRESULT GetChildren(SIZE_T* count) = 0;
  virtual HRESULT GetChild(SIZE_T index, ID3DXFileData** child) = 0;
};
typedef ID3DXFileEnumObject* LPD3DXFILEENUMOBJECT;

struct ID3DXFile : public IUnknown {
  // `source` is a path (D3DXF_FILELOAD_FROMFILE). The whole file is read and checked here: a missing or malformed
  // file or an unknown template fails; a reference to an object not read before is left out of its parent.
  virtual HRESULT CreateEnumObject(LPCVOID source, D3DXF_FILELOADOPTIONS options,
                                   ID3DXFileEnumObject** enum_object) = 0;
  virtual HRESULT RegisterTemplates(LPCVOID data, SIZE_T size) = 0;
};
typedef ID3DXFile* LPD3DXFILE;

HRESULT WINAPI D3DXFileCreate(ID3DXFile** file);

// Template ids of the objects the model loader tells apart.
inline constexpr GUID TID_D3DRMFrame = {0x3D82AB46, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMMesh = {0x3D82AB44, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMFrameTransformMatrix = {
    0xF6F23F41, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMAnimationSet = {
    0x3D82AB50, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMAnimation = {
    0x3D82AB4F, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMAnimationKey = {
    0x10DD46A8, 0x775B, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMAnimationOptions = {
    0xE2BF56C0, 0x840F, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};

// ---------------------------------------------------------------------------------------------------------------
// Meshes. Their vertices, indices and attributes stay in memory (managed buffers), so they never hold up a
// device Reset whatever options they were made with.

#define D3DXMESH_32BIT 0x001

struct D3DXMATERIAL {
  D3DMATERIAL9 MatD3D;
  LPSTR pTextureFilename;
};
typedef D3DXMATERIAL* LPD3DXMATERIAL;

struct D3DXATTRIBUTERANGE {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
};

struct ID3DXMesh;

// Indices are 16-bit, or 32-bit with D3DXMESH_32BIT (set for more than 65,535 vertices). Faces are sorted by
// attribute: subset i is one range of the attribute table, drawn as a triangle list.
struct ID3DXBaseMesh : public IUnknown {
  virtual HRESULT DrawSubset(DWORD attribute) = 0;
  virtual DWORD GetNumFaces() = 0;
  virtual DWORD GetNumVertices() = 0;
  virtual DWORD GetFVF() = 0;
  virtual DWORD GetNumBytesPerVertex() = 0;
  virtual DWORD GetOptions() = 0;
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  // The same vertices in the same order in another layout (elements both have are copied, new ones are zero),
  // the same indices and attributes.
  virtual HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** clone) = 0;
  virtual HRESULT LockVertexBuffer(DWORD flags, LPVOID* data) = 0;
  virtual HRESULT UnlockVertexBuffer() = 0;
  virtual HRESULT LockIndexBuffer(DWORD flags, LPVOID* data) = 0;
  virtual HRESULT UnlockIndexBuffer() = 0;
  // With a null table, *size receives the number of entries.
  virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) = 0;
};
typedef ID3DXBaseMesh* LPD3DXBASEMESH;

struct ID3DXMesh : public ID3DXBaseMesh {};
typedef ID3DXMesh* LPD3DXMESH;

// Bone influences of a loaded skinned mesh, indexed by the mesh's vertices (duplicates included).
struct ID3DXSkinInfo : public IUnknown {
  virtual DWORD GetNumBones() = 0;
  virtual LPCSTR GetBoneName(DWORD bone) = 0;
  virtual LPD3DXMATRIX GetBoneOffsetMatrix(DWORD bone) = 0;
  virtual DWORD GetFVF() = 0;
  // Per vertex: position = sum of weight x (position x bone matrix), normal = sum of weight x (normal x the
  // matrix's 3 x 3 part); a vertex no bone moves keeps its source position and normal. Other elements of `dst`
  // are left alone. The layout is that of the meshes `src` and `dst` are locked from (else GetFVF's), and
  // inverse-transpose matrices are not used.
  virtual HRESULT UpdateSkinnedMesh(const D3DXMATRIX* bone_transforms, const D3DXMATRIX* inverse_transposes,
                                    LPCVOID src, PVOID dst) = 0;
};
typedef ID3DXSkinInfo* LPD3DXSKININFO;

// A Mesh data object as a mesh: faces triangulated as fans, vertices split where a corner's normal differs
// (duplicates appended after the file's vertices), texture coordinates and colours, the material list as face
// attributes, and materials with their texture names. `adjacency` receives 3 DWORDs per face. Effect instances
// are not read (null is returned). Malformed data fails with D3DXERR_INVALIDDATA.
HRESULT WINAPI D3DXLoadMeshFromXof(ID3DXFileData* mesh_data, DWORD options, IDirect3DDevice9* device,
                                   ID3DXBuffer** adjacency, ID3DXBuffer** materials, ID3DXBuffer** effect_instances,
                                   DWORD* num_materials, ID3DXMesh** mesh);
// The same, with the skin weights as skin information (null when the mesh has no skin data).
HRESULT WINAPI D3DXLoadSkinMeshFromXof(ID3DXFileData* mesh_data, DWORD options, IDirect3DDevice9* device,
                                       ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                                       ID3DXBuffer** effect_instances, DWORD* num_materials,
                                       ID3DXSkinInfo** skin_info, ID3DXMesh** mesh);

// A unit normal per vertex: the normalised sum of the normals of the faces that use it. The mesh needs
// D3DFVF_NORMAL; the adjacency is not needed.
HRESULT WINAPI D3DXComputeNormals(ID3DXBaseMesh* mesh, const DWORD* adjacency);
