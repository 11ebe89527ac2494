// ID3DXFile, ID3DXFileEnumObject and ID3DXFileData over a parsed file held in memory.
#include <cstring>
#include <memory>
#include <new>

#include "platform/d3d9/com_object.h"
#include "platform/d3dx9/image.h"
#include "platform/d3dx9/xfile_data.h"
#include "platform/d3dx9/xfile_objects.h"

namespace zd3dx {

namespace {

using Document = std::shared_ptr<const XDocument>;

// A light handle on one parsed object. The shared document keeps the XData alive, so a handle
// stays usable after the enumeration and the file object are released. Handles are made anew by
// each GetChild, so two of them can stand for the same object.
class FileData final : public zd3d::ComObject<ID3DXFileData> {
 public:
  FileData(Document document, const XData* data, bool reference)
      : document_(std::move(document)), data_(data), reference_(reference) {}

  // size is the buffer's capacity on entry and the needed length, terminator included, on success:
  // "Red" gives 4. A null name only asks for the length. A buffer too small fails and leaves size
  // unchanged.
  HRESULT GetName(LPSTR name, SIZE_T* size) override {
    if (!size) return D3DERR_INVALIDCALL;
    const SIZE_T needed = data_->name.size() + 1;
    if (name) {
      if (*size < needed) return D3DERR_INVALIDCALL;
      std::memcpy(name, data_->name.c_str(), needed);
    }
    *size = needed;
    return D3D_OK;
  }
  // Nothing is locked: the pointer leads straight into the document's bytes, and Unlock has
  // nothing to undo. An object without members gives size 0, and the pointer must then not be
  // read.
  HRESULT Lock(SIZE_T* size, LPCVOID* data) override {
    if (!size || !data) return D3DERR_INVALIDCALL;
    *size = data_->bytes.size();
    *data = data_->bytes.data();
    return D3D_OK;
  }
  HRESULT Unlock() override { return D3D_OK; }
  HRESULT GetType(GUID* type) override {
    if (!type) return D3DERR_INVALIDCALL;
    *type = data_->type->id;
    return D3D_OK;
  }
  BOOL IsReference() override { return reference_; }
  HRESULT GetChildren(SIZE_T* count) override {
    if (!count) return D3DERR_INVALIDCALL;
    *count = data_->children.size();
    return D3D_OK;
  }
  HRESULT GetChild(SIZE_T index, ID3DXFileData** child) override {
    if (!child) return D3DERR_INVALIDCALL;
    *child = nullptr;
    if (index >= data_->children.size()) return D3DXFERR_NOTFOUND;
    // The reference flag comes from the link, so one object can be reached both as a plain child
    // and as a reference.
    const XChild& c = data_->children[index];
    *child = new FileData(document_, c.object, c.reference);
    return D3D_OK;
  }

  const XData* data() const { return data_; }

 private:
  Document document_;
  const XData* data_;
  bool reference_;
};

class EnumObject final : public zd3d::ComObject<ID3DXFileEnumObject> {
 public:
  explicit EnumObject(Document document) : document_(std::move(document)) {}

  HRESULT GetChildren(SIZE_T* count) override {
    if (!count) return D3DERR_INVALIDCALL;
    *count = document_->top.size();
    return D3D_OK;
  }
  HRESULT GetChild(SIZE_T index, ID3DXFileData** child) override {
    if (!child) return D3DERR_INVALIDCALL;
    *child = nullptr;
    if (index >= document_->top.size()) return D3DXFERR_NOTFOUND;
    *child = new FileData(document_, document_->top[index], false);
    return D3D_OK;
  }

 private:
  Document document_;
};

class File final : public zd3d::ComObject<ID3DXFile> {
 public:
  File() : templates_(StandardTemplates()) {}

  HRESULT CreateEnumObject(LPCVOID source, D3DXF_FILELOADOPTIONS options,
                           ID3DXFileEnumObject** enum_object) override {
    if (!enum_object) return D3DERR_INVALIDCALL;
    *enum_object = nullptr;
    if (!source || options != D3DXF_FILELOAD_FROMFILE) return D3DERR_INVALIDCALL;
    std::vector<uint8_t> bytes;
    if (FAILED(ReadFileBytes(static_cast<const char*>(source), &bytes))) return D3DXFERR_FILENOTFOUND;
    try {
      auto document = std::make_shared<XDocument>();
      // The file gets its own copy of the templates. What it declares stays out of templates_, and
      // the type pointers of its objects lead into a set that lives as long as they do.
      document->templates = templates_;
      HRESULT hr = ParseXFile(bytes.data(), bytes.size(), &document->templates, document.get());
      if (FAILED(hr)) return hr;
      *enum_object = new EnumObject(std::move(document));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return D3D_OK;
  }

  HRESULT RegisterTemplates(LPCVOID data, SIZE_T size) override {
    if (!data) return D3DERR_INVALIDCALL;
    try {
      // Parsing works on a copy, so data that fails halfway leaves the registered templates as
      // they were.
      XTemplateSet updated = templates_;
      HRESULT hr = ParseXFile(static_cast<const uint8_t*>(data), size, &updated, nullptr);
      if (FAILED(hr)) return hr;
      templates_ = std::move(updated);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return D3D_OK;
  }

 private:
  XTemplateSet templates_;
};

}  // namespace

const XData* DataOf(ID3DXFileData* data) {
  // The cast also gives null for a null argument. The result is borrowed from the document, so the
  // caller must keep the handle while using it.
  FileData* ours = dynamic_cast<FileData*>(data);
  return ours ? ours->data() : nullptr;
}

}  // namespace zd3dx

HRESULT WINAPI D3DXFileCreate(ID3DXFile** file) {
  if (!file) return D3DERR_INVALIDCALL;
  *file = new zd3dx::File();
  return D3D_OK;
}
