// Reference counting for every object of the device layer, written once.
#pragma once

#include <atomic>

#include "platform/d3d9.h"

namespace zd3d {

// Implements IUnknown for `Interface`. An object with a container (a texture's surface) shares the container's
// count: holding the part keeps the whole alive, and the part dies with it.
template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    if (container_) return container_->AddRef();
    return ++count_;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    if (container_) return container_->Release();
    ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  explicit ComObject(IUnknown* container = nullptr) : container_(container) {}
  ~ComObject() override = default;

 private:
  IUnknown* container_;
  std::atomic<ULONG> count_{1};
};

// Holds a reference for a binding slot (device state, state blocks).
template <class T>
void Rebind(T*& slot, T* value) {
  if (slot == value) return;
  if (value) value->AddRef();
  T* old = slot;
  slot = value;
  if (old) old->Release();
}

}  // namespace zd3d
