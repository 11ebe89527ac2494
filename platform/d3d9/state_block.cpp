// State blocks: a copy of the whole device state, with references on the objects it names.
#include "platform/d3d9/device.h"

namespace zd3d {

StateBlock::StateBlock(Device* device) : Resource(device, D3DPOOL_SYSTEMMEM, false) {
  std::memset(&saved_, 0, sizeof(saved_));
  CopyState(&saved_, *device->state());
}

StateBlock::~StateBlock() { ReleaseBindings(&saved_); }

void StateBlock::DropGl() {}

HRESULT StateBlock::GetDevice(IDirect3DDevice9** device) { return DeviceRef(device); }

HRESULT StateBlock::Capture() {
  if (!device_) return D3DERR_INVALIDCALL;
  CopyState(&saved_, *device_->state());
  return D3D_OK;
}

HRESULT StateBlock::Apply() {
  if (!device_) return D3DERR_INVALIDCALL;
  // The viewport is restored only when it still fits the current target.
  D3DVIEWPORT9 current = device_->state()->viewport;
  CopyState(device_->state(), saved_);
  if (!device_->ViewportFits(saved_.viewport)) device_->state()->viewport = current;
  device_->MarkDirty(kDirtyAll);
  return D3D_OK;
}

}  // namespace zd3d
