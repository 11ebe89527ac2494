// The graphics device: creation and its fallbacks, the render-settings cache, loss and reset, binding, 2-D
// drawing on exact pixels, render targets, the sprite batch, circle points and screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/tests/graphics_fixture.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "platform/win32/hwnd.h"

namespace {

// A Direct3D object over the layer's own that answers the checks as a test says and records what is asked.
class ScriptedDirect3D final : public IDirect3D9 {
 public:
  // The script and the record are static because cGraphics::createDirect3D is set to a plain
  // function: the test never holds the object made inside cGraphics::CreateDevice, so it can reach
  // it only through the class.
  static D3DFORMAT displayFormat;
  static bool halAvailable;
  static bool refAvailable;
  // Formats that CheckDeviceFormat accepts for depth-stencil use. An empty set leaves creation
  // with no usable depth buffer.
  static std::set<D3DFORMAT> depthFormats;
  static DWORD devCaps;
  static DWORD vertexShaderVersion;
  // What the last creation asked for.
  static D3DDEVTYPE createdType;
  // Flags and parameters are recorded as the engine asked for them, before CreateDevice swaps the
  // back buffer format for the one the layer can make.
  static DWORD createdFlags;
  static D3DPRESENT_PARAMETERS createdParams;

  // The wrapper takes over the one reference that Direct3DCreate9 returned. When that call gives
  // null, so does this, so the engine meets the same failure with or without the script.
  static IDirect3D9* Create(UINT version) {
    IDirect3D9* real = Direct3DCreate9(version);
    return real ? new ScriptedDirect3D(real) : nullptr;
  }
  // Sets up a machine on which everything is available and wipes the record. D3DDEVTYPE_SW stands
  // for "nothing was created", since no successful case expects that type. Tests then change only
  // the answers they care about, and must call this first because statics keep their values from
  // one case to the next.
  static void Reset() {
    displayFormat = D3DFMT_X8R8G8B8;
    halAvailable = refAvailable = true;
    depthFormats = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16};
    devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    vertexShaderVersion = D3DVS_VERSION(1, 1);
    createdType = D3DDEVTYPE_SW;
    createdFlags = 0;
    createdParams = {};
  }

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    // The new count is kept in a local because the member is gone once the object has deleted
    // itself. The destructor then gives back the wrapped object's reference.
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    const HRESULT hr = real_->GetAdapterDisplayMode(adapter, mode);
    // Only the format is scripted; the size and refresh rate stay those of the real display.
    if (SUCCEEDED(hr)) mode->Format = displayFormat;
    return hr;
  }
  HRESULT CheckDeviceType(UINT, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT, BOOL) override {
    // Any type other than HAL or REF is refused, whatever the script says.
    const bool ok = type == D3DDEVTYPE_HAL ? halAvailable : type == D3DDEVTYPE_REF && refAvailable;
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT format) override {
    // Only questions about depth-stencil use are scripted. Any other format check succeeds, so a
    // creation that fails in the table fails for the device type, the depth format or the display
    // format.
    if (usage & D3DUSAGE_DEPTHSTENCIL) return depthFormats.count(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    return D3D_OK;
  }
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE, D3DCAPS9* caps) override {
    // The real object is asked about the HAL device even when the engine asks about the reference
    // device, as that is the one kind the layer has. The two fields the engine's choices depend on
    // here are then overwritten.
    const HRESULT hr = real_->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, caps);
    if (SUCCEEDED(hr)) {
      caps->DevCaps = devCaps;
      caps->VertexShaderVersion = vertexShaderVersion;
    }
    return hr;
  }
  // The layer has one kind of device in one format: whatever was asked, the real one is made.
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags, D3DPRESENT_PARAMETERS* params,
                       IDirect3DDevice9** device) override {
    createdType = type;
    createdFlags = flags;
    createdParams = *params;
    // The change is made on a copy so that the engine's own structure keeps the format it chose,
    // such as D3DFMT_R5G6B5. Anything the real creation writes back into its parameters stays in
    // the copy as well.
    D3DPRESENT_PARAMETERS real = *params;
    real.BackBufferFormat = D3DFMT_X8R8G8B8;
    return real_->CreateDevice(adapter, D3DDEVTYPE_HAL, window, flags, &real, device);
  }

 private:
  // Takes ownership without an AddRef; the matching Release is in the destructor.
  explicit ScriptedDirect3D(IDirect3D9* real) : real_(real) {}
  ~ScriptedDirect3D() override { real_->Release(); }
  IDirect3D9* real_;
  // Starts at one for the reference handed to the creator, as COM objects do.
  ULONG count_ = 1;
};

D3DFORMAT ScriptedDirect3D::displayFormat;
bool ScriptedDirect3D::halAvailable;
bool ScriptedDirect3D::refAvailable;
std::set<D3DFORMAT> ScriptedDirect3D::depthFormats;
DWORD ScriptedDirect3D::devCaps;
DWORD ScriptedDirect3D::vertexShaderVersion;
D3DDEVTYPE ScriptedDirect3D::createdType;
DWORD ScriptedDirect3D::createdFlags;
D3DPRESENT_PARAMETERS ScriptedDirect3D::createdParams;

// Tells of every notice in a shared journal; can be made to fail its next notices.
class JournalReceiver : public cEventReceiver {
 public:
  // The journal is borrowed, not owned, and several receivers write to the same one, so the order
  // of entries shows the order in which they were told.
  JournalReceiver(std::vector<std::string>* journal, std::string name) : journal_(journal), name_(name) {}
  bool OnLostDevice() override {
    journal_->push_back(name_ + " lost");
    // The counter is compared before it drops: with 1 the first notice returns false and the next
    // returns true, and with 0 every notice succeeds. The entry is written before this, so failed
    // notices appear in the journal too.
    return failLost-- <= 0;
  }
  bool OnResetDevice() override {
    journal_->push_back(name_ + " reset");
    return failReset-- <= 0;
  }
  // How many of the coming notices of each kind are to fail.
  int failLost = 0;
  int failReset = 0;

 private:
  std::vector<std::string>* journal_;
  std::string name_;
};

// The restore callback takes no arguments, so it finds its journal through this global. A test
// must point it at its own journal before the callback can run.
std::vector<std::string>* g_journal = nullptr;
void JournalRestore() { g_journal->push_back("restore"); }

}  // namespace

// Each row scripts what the display and driver report, lets a new cGraphics create its device and
// compares what was asked of Direct3D. The rows differ in few answers, so a failing row points at
// the choice that went wrong.
TEST(GraphicsCreation, PicksFormatsAndFallsBackByTheCaps) {
  constexpr DWORD kHwTnL = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  constexpr DWORD kVs11 = D3DVS_VERSION(1, 1), kVs10 = D3DVS_VERSION(1, 0);
  struct Case {
    const char* name;
    D3DFORMAT display;
    bool hal, ref;
    std::set<D3DFORMAT> depths;
    DWORD devCaps, vertexShader;
    // When this is false the loop stops after comparing the bit depth, so the type, depth and
    // flags of such rows are only fillers.
    bool created;
    D3DDEVTYPE type;
    D3DFORMAT depth;
    // Follows from the display format alone: 32 for X8R8G8B8, 16 for R5G6B5 and 0 for A2R10G10B10,
    // which makes creation fail. It is set even when creation fails later, as in the rows without
    // a device type or depth format.
    int bitDepth;
    // Hardware vertex processing needs both the transform-and-light capability and vertex shaders
    // 1.1. The third row has the capability but only version 1.0 and gets software processing; the
    // reference row has version 1.1 but no capability and gets software processing too.
    DWORD flags;
  } cases[] = {
      {"32-bit HAL", D3DFMT_X8R8G8B8, true, true, {D3DFMT_D32, D3DFMT_D16}, kHwTnL, kVs11, true, D3DDEVTYPE_HAL,
       D3DFMT_D32, 32, D3DCREATE_HARDWARE_VERTEXPROCESSING},
      {"16-bit display", D3DFMT_R5G6B5, true, true, {D3DFMT_D24X8, D3DFMT_D16}, kHwTnL, kVs11, true, D3DDEVTYPE_HAL,
       D3DFMT_D24X8, 16, D3DCREATE_HARDWARE_VERTEXPROCESSING},
      {"vertex shaders below 1.1", D3DFMT_X8R8G8B8, true, true, {D3DFMT_D16}, kHwTnL, kVs10, true, D3DDEVTYPE_HAL,
       D3DFMT_D16, 32, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
      {"reference device", D3DFMT_X8R8G8B8, false, true, {D3DFMT_D16}, 0, kVs11, true, D3DDEVTYPE_REF, D3DFMT_D16, 32,
       D3DCREATE_SOFTWARE_VERTEXPROCESSING},
      {"no device type", D3DFMT_X8R8G8B8, false, false, {D3DFMT_D16}, 0, kVs11, false, D3DDEVTYPE_SW, D3DFMT_UNKNOWN,
       32, 0},
      {"no depth format", D3DFMT_X8R8G8B8, true, true, {}, 0, kVs11, false, D3DDEVTYPE_SW, D3DFMT_UNKNOWN, 32, 0},
      {"unlisted display depth", D3DFMT_A2R10G10B10, true, true, {D3DFMT_D16}, 0, kVs11, false, D3DDEVTYPE_SW,
       D3DFMT_UNKNOWN, 0, 0},
  };
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  SDL_Window* sdl = SDL_CreateWindow("creation", 0, 0, 80, 60, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(sdl, nullptr);
  // This hook is shared by every cGraphics, so it has to be put back after the loop or later tests
  // would create their devices through the script. The assertions that can leave the test early
  // all stand before this line, and the loop uses only EXPECT checks.
  cGraphics::createDirect3D = ScriptedDirect3D::Create;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, createdType and createdParams from the row before could satisfy a row that
    // created nothing.
    ScriptedDirect3D::Reset();
    ScriptedDirect3D::displayFormat = c.display;
    ScriptedDirect3D::halAvailable = c.hal;
    ScriptedDirect3D::refAvailable = c.ref;
    ScriptedDirect3D::depthFormats = c.depths;
    ScriptedDirect3D::devCaps = c.devCaps;
    ScriptedDirect3D::vertexShaderVersion = c.vertexShader;
    cGraphics graphics;
    EXPECT_EQ(graphics.CreateDevice(HwndFromSdlWindow(sdl), 80, 60, nullptr), c.created);
    EXPECT_EQ(graphics.displayBitDepth, c.bitDepth);
    if (!c.created) continue;
    EXPECT_EQ(ScriptedDirect3D::createdType, c.type);
    EXPECT_EQ(graphics.hardwareDevice, c.type == D3DDEVTYPE_HAL);
    EXPECT_EQ(ScriptedDirect3D::createdFlags, c.flags);
    // The engine asks for a back buffer in the display's own format. For the 16-bit row the record
    // holds D3DFMT_R5G6B5, although the device really made is X8R8G8B8.
    EXPECT_EQ(ScriptedDirect3D::createdParams.BackBufferFormat, c.display);
    EXPECT_EQ(ScriptedDirect3D::createdParams.AutoDepthStencilFormat, c.depth);
    // Although 80 x 60 was passed in, the request holds a width of zero, which in windowed mode
    // makes Direct3D take the size from the window's client area.
    EXPECT_EQ(ScriptedDirect3D::createdParams.BackBufferWidth, 0u);
    EXPECT_TRUE(ScriptedDirect3D::createdParams.Windowed);
  }
  cGraphics::createDirect3D = Direct3DCreate9;
  SDL_DestroyWindow(sdl);
}

TEST_F(GraphicsTest, FirstProjectionUsesTheClientAspect) {
  D3DMATRIX projection{};
  ASSERT_EQ(graphics_->device->GetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
  EXPECT_EQ(graphics_->targetWidth, kWidth);
  EXPECT_EQ(graphics_->targetHeight, kHeight);
  // In a perspective matrix _22 is the cotangent of half the vertical field of view and _11 is
  // that divided by the aspect, so the ratio gives the aspect back: 160 / 120, about 1.333.
  EXPECT_NEAR(projection._22 / projection._11, float(kWidth) / float(kHeight), 1e-4);
  // Half the field of view is pi / 8, so the full angle is 45 degrees and _22 comes to about
  // 2.414.
  EXPECT_NEAR(projection._22, 1.0f / std::tan(D3DX_PI / 8.0f), 1e-4);
}

// The steps build on one another: each call is compared with the settings the previous call left
// in the cache, so reordering or removing a step changes which device calls are expected after it.
TEST_F(GraphicsTest, RenderSettingsReachTheDeviceOnlyWhenTheyChange) {
  sRenderSettings settings;
  InitRenderSettings(settings);
  D3D9TestEnableCallLog(true);
  D3D9TestClearCallLog();
  EXPECT_TRUE(graphics_->ApplyRenderSettings(&settings));  // the cache starts with a white material
  EXPECT_EQ(CountCalls("SetMaterial"), 1);
  D3D9TestClearCallLog();
  EXPECT_TRUE(graphics_->ApplyRenderSettings(&settings));
  // Applying the same settings again must make no device call of any kind, not merely skip the
  // material.
  EXPECT_EQ(D3D9TestCallCount(), 0u);

  // Red becomes about 0.00196. The empty log expected below shows that such a value counts as
  // equal to the cached one, so a colour fading in tiny steps does not resend the material every
  // time.
  settings.material.Diffuse.r = 0.5f / 255.0f;  // less than one 8-bit step
  EXPECT_TRUE(graphics_->ApplyRenderSettings(&settings));
  EXPECT_EQ(D3D9TestCallCount(), 0u);

  // A changed specular power has to bring three things with it: state 29 (D3DRS_SPECULARENABLE),
  // state 146 (D3DRS_SPECULARMATERIALSOURCE) and the material itself.
  settings.material.Power = 8.0f;
  EXPECT_TRUE(graphics_->ApplyRenderSettings(&settings));
  EXPECT_EQ(CountCalls("SetRenderState(29,1)"), 1);  // specular on
  EXPECT_EQ(CountCalls("SetRenderState(146,0)"), 1);  // from the material
  EXPECT_EQ(CountCalls("SetMaterial"), 1);

  // Engine mode numbers are not Direct3D's and are translated on the way: shade mode 4 is sent as
  // 3, 7 as 2, fill mode 9 as 3 and cull mode 0 as 3. States 9, 8 and 22 are the shade, fill and
  // cull modes.
  struct Mode {
    int shade, fill, cull;
    const char* shadeCall;
    const char* fillCall;
    const char* cullCall;
  } modes[] = {{4, 2, 0, "SetRenderState(9,3)", "SetRenderState(8,2)", "SetRenderState(22,3)"},
               {1, 1, 2, "SetRenderState(9,1)", "SetRenderState(8,1)", "SetRenderState(22,2)"},
               {7, 9, 1, "SetRenderState(9,2)", "SetRenderState(8,3)", "SetRenderState(22,1)"}};
  for (const Mode& m : modes) {
    // Every row differs from the one before in all three modes. A row that repeated a mode would
    // find it in the cache, and the count of one would fail.
    D3D9TestClearCallLog();
    settings.shadeMode = m.shade;
    settings.fillMode = m.fill;
    settings.cullMode = m.cull;
    EXPECT_TRUE(graphics_->ApplyRenderSettings(&settings));
    EXPECT_EQ(CountCalls(m.shadeCall), 1) << m.shade;
    EXPECT_EQ(CountCalls(m.fillCall), 1) << m.fill;
    EXPECT_EQ(CountCalls(m.cullCall), 1) << m.cull;
    EXPECT_EQ(CountCalls("SetMaterial"), 0);
  }
  EXPECT_FALSE(graphics_->ApplyRenderSettings(nullptr));
}

// Walks one device loss through all its stages: found at a present, refused while still lost, a
// reset that a receiver spoils, then a full recovery. The journal at the end must show both
// attempts.
TEST_F(GraphicsTest, LossTellsReceiversInOrderAndAgainAfterAFailure) {
  std::vector<std::string> journal;
  g_journal = &journal;
  JournalReceiver first(&journal, "first"), second(&journal, "second");
  EXPECT_TRUE(graphics_->AddDeviceReceiver(&first, true));
  EXPECT_TRUE(graphics_->AddDeviceReceiver(&second, true));
  // The flag chooses between two separate lists. A receiver may stand once in each, so the repeat
  // here is refused while the calls below, for the other list, succeed.
  EXPECT_FALSE(graphics_->AddDeviceReceiver(&second, true));
  EXPECT_TRUE(graphics_->AddDeviceReceiver(&first, false));
  EXPECT_TRUE(graphics_->AddDeviceReceiver(&second, false));
  graphics_->restoreCallback = JournalRestore;
  second.failReset = 1;
  D3D9TestSetStrictReset(true);

  // The loss shows only at the next present, so the BeginFrame below still succeeds and EndFrame
  // sets deviceLost. With 2 given here, the two frame starts after that find the device still
  // lost, and the third may reset it.
  ASSERT_TRUE(D3D9TestLoseDevice(graphics_->device, 2));
  ASSERT_TRUE(graphics_->BeginFrame(0));
  EXPECT_TRUE(graphics_->EndFrame());
  EXPECT_TRUE(graphics_->deviceLost);
  const DWORD before = timeGetTime();
  EXPECT_FALSE(graphics_->BeginFrame(0));  // still lost: nobody is told
  EXPECT_FALSE(graphics_->BeginFrame(0));
  // A refused frame start waits before it returns, together at least 100 ms for the two, so a main
  // loop that keeps trying does not spin.
  EXPECT_GE(timeGetTime() - before, 100u);
  EXPECT_TRUE(journal.empty());

  EXPECT_FALSE(graphics_->BeginFrame(0));  // resettable, but the second receiver fails its reset
  EXPECT_TRUE(graphics_->deviceLost);
  EXPECT_TRUE(graphics_->BeginFrame(0));
  EXPECT_FALSE(graphics_->deviceLost);
  graphics_->EndFrame();
  // The first five entries are the failed attempt and the last five the successful one. The
  // restore callback runs even though the second receiver failed, and the retry starts again from
  // the lost notices. A receiver must therefore cope with being told of a loss twice, even after
  // its own reset went well.
  const std::vector<std::string> expected = {"first lost",  "second lost",  "first reset", "second reset",
                                             "restore",     "first lost",   "second lost", "first reset",
                                             "second reset", "restore"};
  EXPECT_EQ(journal, expected);

  // Each list has its own removal, and removing twice fails. The receivers are locals of this
  // test, so they have to leave both lists before they go out of scope.
  EXPECT_TRUE(graphics_->RemoveLostReceiver(&first));
  EXPECT_FALSE(graphics_->RemoveLostReceiver(&first));
  EXPECT_TRUE(graphics_->RemoveResetReceiver(&first));
  EXPECT_TRUE(graphics_->RemoveLostReceiver(&second));
  EXPECT_TRUE(graphics_->RemoveResetReceiver(&second));
  EXPECT_FALSE(graphics_->RemoveResetReceiver(&second));
}

TEST_F(GraphicsTest, ResizeFollowsTheClientAreaAndCreatingAgainEmptiesTheLists) {
  std::vector<std::string> journal;
  g_journal = &journal;
  JournalReceiver receiver(&journal, "r");
  graphics_->AddDeviceReceiver(&receiver, true);
  graphics_->AddDeviceReceiver(&receiver, false);
  graphics_->restoreCallback = JournalRestore;
  // Resize takes no size; it reads the client area from the window, so the window has to change
  // first.
  SDL_SetWindowSize(SdlWindowFromHwnd(window_), 100, 80);
  EXPECT_TRUE(graphics_->Resize());
  EXPECT_EQ(graphics_->targetWidth, 100);
  EXPECT_EQ(graphics_->targetHeight, 80);
  EXPECT_EQ(graphics_->presentParams.BackBufferWidth, 100u);
  EXPECT_EQ(journal, (std::vector<std::string>{"r lost", "r reset", "restore"}));

  // A loss resets to the current client size too, not to the outer window, and leaves the window where it is.
  SDL_SetWindowSize(SdlWindowFromHwnd(window_), 120, 90);
  // Taken after the window has its new size, so that any later difference comes from the reset.
  RECT placed{};
  GetWindowRect(window_, &placed);
  // Resize is not called for 120 x 90. The new size can reach the present parameters only through
  // the reset that follows a loss.
  ASSERT_TRUE(LoseAndRecover());
  EXPECT_EQ(graphics_->presentParams.BackBufferWidth, 120u);
  EXPECT_EQ(graphics_->presentParams.BackBufferHeight, 90u);
  EXPECT_EQ(graphics_->targetWidth, 120);
  RECT after{};
  GetWindowRect(window_, &after);
  EXPECT_EQ(after.left, placed.left);
  EXPECT_EQ(after.top, placed.top);
  EXPECT_EQ(after.right, placed.right);
  EXPECT_EQ(after.bottom, placed.bottom);

  // Creating again on the same object drops both receiver lists and the restore callback, so
  // whoever needs the notices must register again afterwards.
  ASSERT_TRUE(graphics_->CreateDevice(window_, 0, 0, manager_));
  EXPECT_EQ(graphics_->lostList, nullptr);
  EXPECT_EQ(graphics_->resetList, nullptr);
  EXPECT_EQ(graphics_->restoreCallback, nullptr);
}

TEST_F(GraphicsTest, TexturesBindWithTheirSamplerSettings) {
  cTexture* texture = MakeTexture(2, 2, {0, 0, 0, 0});
  // Pairs the engine's address and filter numbers with the Direct3D values they must be sent as.
  // The last row shows what unlisted numbers become: address 9 is sent as wrap and filter 7 as no
  // filtering.
  struct Case {
    int address;
    DWORD sampled;
    int filter;
    DWORD filtered;
  } cases[] = {{2, D3DTADDRESS_MIRROR, 1, D3DTEXF_POINT},      {3, D3DTADDRESS_CLAMP, 2, D3DTEXF_LINEAR},
               {4, D3DTADDRESS_BORDER, 3, D3DTEXF_ANISOTROPIC}, {5, D3DTADDRESS_MIRRORONCE, 0, D3DTEXF_NONE},
               {9, D3DTADDRESS_WRAP, 7, D3DTEXF_NONE}};
  D3D9TestEnableCallLog(true);
  for (const Case& c : cases) {
    // The same texture is bound in every round with changed fields, so the settings must be read
    // and sent at each bind, even when the texture itself is unchanged.
    texture->addressU = texture->addressV = DWORD(c.address);
    texture->minFilter = texture->magFilter = DWORD(c.filter);
    texture->borderColor = 0x12345678;
    D3D9TestClearCallLog();
    EXPECT_TRUE(graphics_->SetTexture(texture));
    const std::string u = "SetSamplerState(0,1," + std::to_string(c.sampled) + ")";
    const std::string v = "SetSamplerState(0,2," + std::to_string(c.sampled) + ")";
    EXPECT_EQ(CountCalls(u), 1) << c.address;
    EXPECT_EQ(CountCalls(v), 1) << c.address;
    // Sampler state 4 is the border colour, which has a use only in border mode. It must be sent
    // for address 4 and left out for the others.
    EXPECT_EQ(CountCalls("SetSamplerState(0,4," + std::to_string(0x12345678) + ")") > 0, c.address == 4);
    EXPECT_EQ(CountCalls("SetSamplerState(0,5," + std::to_string(c.filtered) + ")"), 1) << c.filter;
  }
  D3D9TestClearCallLog();
  EXPECT_TRUE(graphics_->SetTexture(nullptr));
  // The log may write a null texture in either form, so the two counts are added and must come to
  // one.
  EXPECT_EQ(CountCalls("SetTexture(0,null)") + CountCalls("SetTexture(0,0)"), 1);
}

// A 2 x 2 texture is drawn over 2 x 2 pixels, so each texel must fill exactly one pixel. Direct3D
// 9 puts pixel centres on whole coordinates, and a quad placed half a pixel off would blend
// neighbouring texels, which the tolerance of 1 catches.
TEST_F(GraphicsTest, TexturedQuadLandsOnExactPixels) {
  const uint32_t r = 0xFFFF0000, g = 0xFF00FF00, b = 0xFF0000FF, w = 0xFFFFFFFF;
  cTexture* texture = MakeTexture(2, 2, {r, g, b, w});
  cTexture* clear = MakeTexture(1, 1, {0x00FFFFFF});
  cTexture* white = MakeTexture(1, 1, {w});
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  graphics_->DrawTexture(texture, 10, 20, 12, 22, 0xFFFFFFFF);
  // The source rectangle is given in texels with its right and bottom edges left out, so (1,
  // 1)-(2, 2) is the last texel alone.
  graphics_->DrawTextureRegion(texture, 30, 20, 31, 21, 1, 1, 2, 2, 0xFFFFFFFF);  // the white texel only
  graphics_->DrawTexture(clear, 40, 20, 42, 22, 0xFFFFFFFF);  // the texture's alpha alone: invisible
  graphics_->DrawTexture(white, 50, 20, 52, 22, 0x80FFFFFF);  // half as opaque
  cTexture empty;
  graphics_->DrawTextureRegion(&empty, 60, 20, 62, 22, 0, 0, 1, 1, 0xFFFFFFFF);  // width 0: nothing
  // Read before EndFrame presents, as the back buffer's contents need not survive a present.
  const std::vector<uint32_t> p = Pixels();
  graphics_->EndFrame();
  auto at = [&](int x, int y) { return p[size_t(y) * kWidth + size_t(x)]; };
  EXPECT_TRUE(ColourNear(at(10, 20), r, 1));
  EXPECT_TRUE(ColourNear(at(11, 20), g, 1));
  EXPECT_TRUE(ColourNear(at(10, 21), b, 1));
  EXPECT_TRUE(ColourNear(at(11, 21), w, 1));
  // The right and bottom edges are exclusive as well: a quad from 10 to 12 covers columns 10 and
  // 11 and leaves 9 and 12 black. The mask drops the alpha byte, which does not matter here.
  EXPECT_EQ(at(9, 20) & 0xFFFFFF, 0u);
  EXPECT_EQ(at(12, 20) & 0xFFFFFF, 0u);
  EXPECT_EQ(at(10, 22) & 0xFFFFFF, 0u);
  EXPECT_TRUE(ColourNear(at(30, 20), w, 1));
  EXPECT_EQ(at(31, 20) & 0xFFFFFF, 0u);
  EXPECT_EQ(at(40, 20) & 0xFFFFFF, 0u);
  // White at alpha 0x80 over black gives about 128 in each channel, or 0x80. Alpha is forced to
  // full first so that only the colour is compared.
  EXPECT_TRUE(ColourNear(at(50, 20) | 0xFF000000, 0xFF808080, 2));
  EXPECT_EQ(at(60, 20) & 0xFFFFFF, 0u);
}

TEST_F(GraphicsTest, TheTwoDimensionalTransformMovesQuads) {
  cTexture* white = MakeTexture(1, 1, {0xFFFFFFFF});
  D3DXMATRIX shift;
  D3DXMatrixTranslation(&shift, 20, 5, 0);
  graphics_->SetTransform2D(shift);
  EXPECT_TRUE(graphics_->transform2DOn);
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  graphics_->DrawTexture(white, 10, 10, 11, 11, 0xFFFFFFFF);
  const std::vector<uint32_t> p = Pixels();
  graphics_->EndFrame();
  // The quad at (10, 10) moved by (20, 5) lands at (30, 15), and its old place stays black.
  EXPECT_TRUE(ColourNear(p[size_t(15) * kWidth + 30], 0xFFFFFFFF, 1));
  EXPECT_EQ(p[size_t(10) * kWidth + 10] & 0xFFFFFF, 0u);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // Setting the identity is how the transform is switched off; there is no separate call for it
  // here.
  graphics_->SetTransform2D(identity);
  EXPECT_FALSE(graphics_->transform2DOn);
}

TEST_F(GraphicsTest, ColouredPrimitivesAndCirclePointBatches) {
  D3D9TestEnableCallLog(true);
  // Draw calls appear in the log as primitive type, primitive count and vertex stride, with type 1
  // for points and 2 for lines. At most 500 points go into one call, so the 1700 points of radius
  // 300 take three full batches and one of 200. A negative radius draws nothing.
  struct Circle {
    int radius;
    std::vector<std::string> draws;
  } circles[] = {{-1, {}},
                 {0, {"DrawPrimitiveUP(1,4,20)"}},
                 {1, {"DrawPrimitiveUP(1,8,20)"}},
                 {300, {"DrawPrimitiveUP(1,500,20)", "DrawPrimitiveUP(1,500,20)", "DrawPrimitiveUP(1,500,20)",
                        "DrawPrimitiveUP(1,200,20)"}}};
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  for (const Circle& c : circles) {
    D3D9TestClearCallLog();
    graphics_->DrawCirclePoints(c.radius, 80, 60);
    std::vector<std::string> draws;
    for (const std::string& call : D3D9TestCallLog()) {
      // Keeps only the draws, since setting states also leaves entries in the log.
      if (call.rfind("DrawPrimitiveUP", 0) == 0) draws.push_back(call);
    }
    EXPECT_EQ(draws, c.draws) << c.radius;
  }
  D3D9TestClearCallLog();
  graphics_->FillRectLines(5, 5, 9, 5, 0xFFFFFFFF);
  EXPECT_EQ(CountCalls("DrawPrimitiveUP(2,1,20)"), 1);
  D3D9TestClearCallLog();
  // Both end rows are included and the corners may come in either order: rows 5 to 8 make four
  // lines, each in its own call. The call before, from row 5 to row 5, makes just one.
  graphics_->FillRectLines(9, 8, 5, 5, 0xFFFFFFFF);
  EXPECT_EQ(CountCalls("DrawPrimitiveUP(2,1,20)"), 4);
  D3D9TestClearCallLog();
  // A null point array must be refused before anything reaches the device, even with a count of 3.
  graphics_->DrawLines(nullptr, 3, 0xFFFFFFFF);
  EXPECT_EQ(D3D9TestCallCount(), 0u);
  D3D9TestEnableCallLog(false);
  graphics_->EndFrame();

  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  graphics_->FillRectLines(20, 30, 29, 33, 0xFFFFFFFF);
  const std::vector<uint32_t> p = Pixels();
  graphics_->EndFrame();
  EXPECT_TRUE(ColourNear(p[size_t(31) * kWidth + 25], 0xFFFFFFFF, 1));
  EXPECT_EQ(p[size_t(35) * kWidth + 25] & 0xFFFFFF, 0u);
}

TEST_F(GraphicsTest, RectOutlineDrawsItsFourEdgesInOneListWhicheverCornersItIsGiven) {
  std::vector<uint32_t> frames[2];
  const int corners[2][4] = {{2, 2, 10, 10}, {10, 10, 2, 2}};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
    // With blending off the colour lands unchanged, alpha included, and can be compared exactly.
    // Under source-alpha blending over black, 0xC0 would come out near 0x91.
    graphics_->device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    D3D9TestEnableCallLog(true);
    D3D9TestClearCallLog();
    graphics_->DrawRectOutline(corners[i][0], corners[i][1], corners[i][2], corners[i][3]);
    D3D9TestEnableCallLog(false);
    EXPECT_EQ(CountCalls("DrawPrimitiveUP("), 1);
    // Taken with the total of one above, this proves that all four edges travel in a single call
    // of four lines.
    EXPECT_EQ(CountCalls("DrawPrimitiveUP(2,4,20)"), 1);
    frames[i] = Pixels();
    graphics_->EndFrame();
  }
  EXPECT_EQ(frames[0], frames[1]);
  auto at = [&](int x, int y) { return frames[0][size_t(y) * kWidth + size_t(x)]; };
  // Every edge between the corners is drawn in 0xC0C0C0C0; nothing inside or around the rectangle is.
  for (int k = 3; k <= 9; ++k) {
    // The loop runs from 3 to 9 and so leaves out the corners, where the pixel lit depends on how
    // the rasteriser treats line ends. The comparison of the two frames still requires the corners
    // to match.
    EXPECT_EQ(at(k, 2), 0xC0C0C0C0u) << "top " << k;
    EXPECT_EQ(at(k, 10), 0xC0C0C0C0u) << "bottom " << k;
    EXPECT_EQ(at(2, k), 0xC0C0C0C0u) << "left " << k;
    EXPECT_EQ(at(10, k), 0xC0C0C0C0u) << "right " << k;
  }
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 14; ++x) {
      // Corners count as edge here, so they are not required to be dark either. The 14 x 14 area
      // leaves a margin around the rectangle that would show an edge drawn too far.
      const bool edge = (x >= 2 && x <= 10 && (y == 2 || y == 10)) || (y >= 2 && y <= 10 && (x == 2 || x == 10));
      if (!edge) EXPECT_EQ(at(x, y) & 0xFFFFFF, 0u) << x << ", " << y;
    }
  }
}

// The pixels a circle's points land on, drawn black on white.
std::set<std::pair<int, int>> CirclePixels(const std::vector<uint32_t>& frame, int width) {
  std::set<std::pair<int, int>> lit;
  for (size_t i = 0; i < frame.size(); ++i) {
    // Any pixel that is not pure white counts as lit, and its index is split into column and row:
    // in a frame 160 wide, index 9680 gives (80, 60).
    if ((frame[i] & 0xFFFFFF) != 0xFFFFFF) lit.insert({int(i % size_t(width)), int(i / size_t(width))});
  }
  return lit;
}

TEST_F(GraphicsTest, CirclePointsLandOnTheCircle) {
  // Small circles worked out by hand, as offsets from the centre.
  struct Small {
    int radius;
    std::set<std::pair<int, int>> offsets;
  } smalls[] = {
      {0, {{0, 0}}},
      {1, {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}},
      {2, {{0, 2}, {1, 2}, {-1, 2}, {0, -2}, {1, -2}, {-1, -2}, {2, 1}, {2, 0}, {2, -1}, {-2, 1}, {-2, 0}, {-2, -1}}},
  };
  for (const Small& c : smalls) {
    ASSERT_TRUE(graphics_->BeginFrame(0xFFFFFFFF));
    graphics_->device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    graphics_->DrawCirclePoints(c.radius, 80, 60);
    const std::set<std::pair<int, int>> lit = CirclePixels(Pixels(), kWidth);
    graphics_->EndFrame();
    std::set<std::pair<int, int>> want;
    for (const auto& o : c.offsets) want.insert({80 + o.first, 60 + o.second});
    // Whole sets are compared, so a stray pixel fails as surely as a missing one. Points may share
    // a pixel: radius 0 sends four points for its single pixel, and radius 1 sends eight for four.
    EXPECT_EQ(lit, want) << c.radius;
  }

  // A larger one: every point lies within half a pixel or so of the circle, and the circle has no gaps.
  const int r = 40, cx = 70, cy = 58;
  ASSERT_TRUE(graphics_->BeginFrame(0xFFFFFFFF));
  graphics_->device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  graphics_->DrawCirclePoints(r, cx, cy);
  const std::set<std::pair<int, int>> lit = CirclePixels(Pixels(), kWidth);
  graphics_->EndFrame();
  ASSERT_FALSE(lit.empty());
  for (const auto& p : lit) {
    const double d = std::hypot(p.first - cx, p.second - cy);
    EXPECT_LT(std::fabs(d - r), 0.75) << p.first << ", " << p.second;
    // Both mirror images of each point must be lit too. About the centre column 70, a point at 110
    // needs its partner at 2 * 70 - 110 = 30.
    EXPECT_TRUE(lit.count({2 * cx - p.first, p.second}) && lit.count({p.first, 2 * cy - p.second}))
        << "not symmetric at " << p.first << ", " << p.second;
  }
  // One degree on a circle of radius 40 is about 0.7 pixels of arc, so the samples lie closer
  // together than the pixels and a gap cannot slip between them.
  for (int degree = 0; degree < 360; ++degree) {
    const double a = degree * D3DX_PI / 180.0;
    const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    bool near = false;
    for (const auto& p : lit) near = near || std::hypot(p.first - x, p.second - y) <= 1.0;
    EXPECT_TRUE(near) << degree << " degrees";
  }
}

TEST_F(GraphicsTest, NestedSpriteBatchesBeginAndEndOnce) {
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  // The lighting flag follows the device's state as each batch ends, whatever it held before.
  for (DWORD lighting : {FALSE, TRUE}) {
    SCOPED_TRACE(lighting);
    graphics_->device->SetRenderState(D3DRS_LIGHTING, lighting);
    // The flag is deliberately set opposite to the device's state, so it can only come out right
    // if the batch reads the state back from the device.
    graphics_->lightingEnabled = !lighting;
    EXPECT_TRUE(graphics_->BeginSprite());
    EXPECT_TRUE(graphics_->BeginSprite());
    EXPECT_EQ(graphics_->spriteNesting, 2);
    // Each begin needs its own end; the count goes 2, 1, 0.
    EXPECT_TRUE(graphics_->EndSprite());
    EXPECT_EQ(graphics_->spriteNesting, 1);
    EXPECT_TRUE(graphics_->EndSprite());
    EXPECT_EQ(graphics_->spriteNesting, 0);
    EXPECT_EQ(graphics_->lightingEnabled, lighting == TRUE);
  }
  graphics_->EndFrame();
}

TEST_F(GraphicsTest, ASpriteBatchThatCannotBeginLeavesTheCountAsItWas) {
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  // A batch begun behind the graphics object's back makes the next begin fail.
  ASSERT_EQ(graphics_->sprite->Begin(0), D3D_OK);
  EXPECT_FALSE(graphics_->BeginSprite());
  // A failed begin must not be counted. Otherwise the next successful one would look nested, and
  // its end would leave the count above zero.
  EXPECT_EQ(graphics_->spriteNesting, 0);
  // The batch begun directly has to be ended directly before the engine can begin one of its own.
  ASSERT_EQ(graphics_->sprite->End(), D3D_OK);
  EXPECT_TRUE(graphics_->BeginSprite());
  EXPECT_EQ(graphics_->spriteNesting, 1);
  EXPECT_TRUE(graphics_->EndSprite());
  EXPECT_EQ(graphics_->spriteNesting, 0);
  graphics_->EndFrame();
}

TEST_F(GraphicsTest, AQuadInsideASpriteBatchLandsAboveTheSpritesBeforeIt) {
  cTexture* red = MakeTexture(1, 1, {0xFFFF0000});
  cTexture* green = MakeTexture(1, 1, {0xFF00FF00});
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  ASSERT_TRUE(graphics_->BeginSprite());
  // The 1 x 1 red texture stretched over (20, 20)-(28, 28).
  D3DXMATRIX scale, move, place;
  D3DXMatrixScaling(&scale, 8, 8, 1);
  D3DXMatrixTranslation(&move, 20, 20, 0);
  // The order matters: scaling comes first, so the unit square becomes 0 to 8 and then moves to 20
  // to 28. The other way round it would be stretched from 160 to 168, off the frame.
  D3DXMatrixMultiply(&place, &scale, &move);
  graphics_->sprite->SetTransform(&place);
  ASSERT_EQ(graphics_->sprite->Draw(red->deviceTexture, nullptr, nullptr, nullptr, 0xFFFFFFFF), D3D_OK);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // A sprite transform stays in force until it is replaced, so the stretch is taken off again once
  // the sprite is queued.
  graphics_->sprite->SetTransform(&identity);
  // The sprite object holds its sprites back until it is flushed or ended. DrawTexture must
  // therefore get the waiting red sprite drawn first, or EndSprite would paint it over this quad.
  graphics_->DrawTexture(green, 23, 23, 25, 25, 0xFFFFFFFF);  // over the middle of the sprite
  ASSERT_TRUE(graphics_->EndSprite());
  const std::vector<uint32_t> p = Pixels();
  graphics_->EndFrame();
  EXPECT_TRUE(ColourNear(p[size_t(24) * kWidth + 24], 0xFF00FF00, 2));
  EXPECT_TRUE(ColourNear(p[size_t(21) * kWidth + 21], 0xFFFF0000, 2));
}

TEST_F(GraphicsTest, PointSpriteCallsSetTheirStates) {
  // Direct3D takes these float settings as the raw bits in a DWORD, and the log prints them in
  // decimal: 1.0f appears as 1065353216. Copying the bytes gives the bits without converting the
  // value.
  auto bits = [](float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return std::to_string(d);
  };
  auto state = [](int which, const std::string& value) {
    return "SetRenderState(" + std::to_string(which) + "," + value + ")";
  };
  D3D9TestEnableCallLog(true);
  D3D9TestClearCallLog();
  graphics_->SetPointSpriteParams(4.0f, 1.0f, 64.0f, 0.5f, 0.25f, 2.0f);
  // The whole log is compared, so the order of the calls counts and an extra one fails the test.
  EXPECT_EQ(D3D9TestCallLog(), (std::vector<std::string>{
                                   state(D3DRS_POINTSIZE, bits(4.0f)), state(D3DRS_POINTSIZE_MIN, bits(1.0f)),
                                   state(D3DRS_POINTSIZE_MAX, bits(64.0f)), state(D3DRS_POINTSCALE_A, bits(0.5f)),
                                   state(D3DRS_POINTSCALE_B, bits(0.25f)), state(D3DRS_POINTSCALE_C, bits(2.0f))}));
  D3D9TestClearCallLog();
  graphics_->SetPointSize(3.0f, 2.0f, 9.0f);
  EXPECT_EQ(D3D9TestCallLog(), (std::vector<std::string>{state(D3DRS_POINTSIZE, bits(3.0f)),
                                                         state(D3DRS_POINTSIZE_MIN, bits(2.0f)),
                                                         state(D3DRS_POINTSIZE_MAX, bits(9.0f))}));
  D3D9TestClearCallLog();
  graphics_->EnablePointSprites();
  EXPECT_EQ(D3D9TestCallLog(), (std::vector<std::string>{state(D3DRS_POINTSPRITEENABLE, "1"),
                                                         state(D3DRS_POINTSCALEENABLE, "0"),
                                                         state(D3DRS_LIGHTING, "0")}));
  // Lighting comes back as the flag says, not as it was before the sprites.
  for (bool lighting : {true, false}) {
    // DisablePointSprites sends lightingEnabled to the device, so code that changes lighting
    // directly has to keep this flag in step or the wrong state comes back.
    graphics_->lightingEnabled = lighting;
    D3D9TestClearCallLog();
    graphics_->DisablePointSprites();
    EXPECT_EQ(D3D9TestCallLog(), (std::vector<std::string>{state(D3DRS_POINTSPRITEENABLE, "0"),
                                                           state(D3DRS_POINTSCALEENABLE, "0"),
                                                           state(D3DRS_LIGHTING, lighting ? "1" : "0")}));
  }
}

TEST_F(GraphicsTest, SavedStatesComeBackAndFramesEndWithoutAManager) {
  // There is no saved block yet, so there is nothing to restore.
  EXPECT_FALSE(graphics_->RestoreStates());
  ASSERT_TRUE(graphics_->SaveStates());
  graphics_->device->SetRenderState(D3DRS_ZENABLE, FALSE);
  EXPECT_TRUE(graphics_->RestoreStates());
  DWORD z = 0;
  graphics_->device->GetRenderState(D3DRS_ZENABLE, &z);
  EXPECT_EQ(z, DWORD(TRUE));
  EXPECT_FALSE(graphics_->RestoreStates());  // the block went with the first restore

  // With no manager to do it, EndFrame itself must still leave stage 0 without a texture.
  graphics_->textureManager = nullptr;
  cTexture* texture = MakeTexture(1, 1, {0xFFFFFFFF});
  ASSERT_TRUE(graphics_->BeginFrame(0));
  graphics_->SetTexture(texture);
  EXPECT_TRUE(graphics_->EndFrame());
  // Starts as a pointer that is not null, so finding null below proves that GetTexture wrote it.
  IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
  graphics_->device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  ASSERT_TRUE(graphics_->BeginFrame(0));
  EXPECT_TRUE(graphics_->Present());
}

// Frames shown sooner than one refresh after the last present never reach the screen: they are drawn into the
// back buffer and not presented.
TEST_F(GraphicsTest, PresentWhenDueSkipsFramesWithinARefreshOfTheLastPresent) {
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(graphics_->direct3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
  // A refresh rate of 0 means the adapter's default and tells no number, so 60 is assumed.
  const DWORD rate = mode.RefreshRate ? mode.RefreshRate : 60;
  // At 60 Hz this is (1000 + 59) / 60 = 17 ms, where plain division would give 16 and call a frame
  // due slightly too early.
  const DWORD period = (1000 + rate - 1) / rate;  // whole milliseconds of one refresh, rounded up
  // Later counts are taken relative to this one, so presents made before the test do not matter.
  const uint64_t presents = D3D9TestPresentCount();
  auto frame = [&](D3DCOLOR colour) {
    EXPECT_TRUE(graphics_->BeginFrame(colour));
    EXPECT_TRUE(graphics_->PresentWhenDue());
    return D3D9TestPresentCount() - presents;
  };
  EXPECT_EQ(frame(0xFF102030), 1u);  // the first present is always due
  PlatformAdvanceFakeTime(period - 1);
  EXPECT_EQ(frame(0xFF405060), 1u);
  EXPECT_EQ(Pixels()[0], 0xFF405060u);  // drawn, not shown
  // This makes exactly one period since the last frame that was shown. The skipped frame must not
  // restart the wait, or this one would be skipped as well.
  PlatformAdvanceFakeTime(1);
  EXPECT_EQ(frame(0xFF708090), 2u);
  // Every other present counts as the last one too.
  PlatformAdvanceFakeTime(period);
  ASSERT_TRUE(graphics_->BeginFrame(0));
  EXPECT_TRUE(graphics_->EndFrame());
  // EndFrame has just made the third present at this same moment, so the frame that follows is not
  // due and the count stays at 3. The same is then checked for Present.
  EXPECT_EQ(frame(0), 3u);
  PlatformAdvanceFakeTime(period);
  ASSERT_TRUE(graphics_->BeginFrame(0));
  EXPECT_TRUE(graphics_->Present());
  EXPECT_EQ(frame(0), 4u);
}

TEST_F(GraphicsTest, RenderTargetsDrawBackTheRightWayUp) {
  const int top = manager_->CreateRenderTarget("top", 32, 32);
  const int other = manager_->CreateRenderTarget("other", 16, 16);
  cTexture* target = manager_->GetTexture(top);
  ASSERT_NE(target, nullptr);
  cTexture* green = MakeTexture(1, 1, {0xFF00FF00});
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  ASSERT_TRUE(graphics_->SetRenderTarget(target));
  EXPECT_EQ(graphics_->targetWidth, 32);
  graphics_->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  graphics_->DrawTexture(green, 0, 0, 32, 16, 0xFFFFFFFF);  // the upper half
  // Goes straight from one target to another. The saved back buffer must still be the real one and
  // not the first target, or the return below would not bring back 160 x 120.
  ASSERT_TRUE(graphics_->SetRenderTarget(manager_->GetTexture(other)));
  EXPECT_EQ(graphics_->targetWidth, 16);
  ASSERT_TRUE(graphics_->SetRenderTarget(nullptr));
  EXPECT_EQ(graphics_->targetWidth, kWidth);
  EXPECT_EQ(graphics_->targetHeight, kHeight);
  // The saved surface is dropped once it is back in place; keeping a reference to the back buffer
  // would make a later device reset fail.
  EXPECT_EQ(graphics_->savedBackBuffer, nullptr);
  graphics_->DrawTexture(target, 0, 0, 32, 32, 0xFFFFFFFF);
  const std::vector<uint32_t> p = Pixels();
  graphics_->EndFrame();
  // The target is drawn at its own size, so row 4 falls in the green upper half and row 28 in the
  // red lower half. An image turned upside down would swap the two.
  EXPECT_TRUE(ColourNear(p[size_t(4) * kWidth + 16], 0xFF00FF00, 2));
  EXPECT_TRUE(ColourNear(p[size_t(28) * kWidth + 16], 0xFFFF0000, 2));
}

TEST_F(GraphicsTest, ScreenshotHoldsTheFrame) {
  cTexture* blue = MakeTexture(1, 1, {0xFF0000FF});
  ASSERT_TRUE(graphics_->BeginFrame(0xFFFF0000));
  graphics_->DrawTexture(blue, 0, 0, 10, 10, 0xFFFFFFFF);
  // PathOf creates an empty file at that path, which the screenshot then overwrites.
  const std::string path = PathOf("shot.bmp");
  EXPECT_TRUE(graphics_->SaveScreenshot(path.c_str(), D3DXIFF_BMP));
  EXPECT_FALSE(graphics_->SaveScreenshot(nullptr, D3DXIFF_BMP));
  graphics_->EndFrame();

  cTexture shot;
  // Reading the file back through the engine's loader checks the size and the placing of the
  // picture as well as the fact that something was written.
  ASSERT_TRUE(shot.LoadFromFile(graphics_, path.c_str(), D3DFMT_A8R8G8B8, false));
  EXPECT_EQ(shot.width, UINT(kWidth));
  EXPECT_EQ(shot.height, UINT(kHeight));
  const std::vector<uint32_t> p = TexturePixels(&shot);
  ASSERT_EQ(p.size(), size_t(kWidth) * kHeight);
  EXPECT_TRUE(ColourNear(p[5 * size_t(kWidth) + 5] | 0xFF000000, 0xFF0000FF, 1));
  EXPECT_TRUE(ColourNear(p[50 * size_t(kWidth) + 50] | 0xFF000000, 0xFFFF0000, 1));
}

TEST(GraphicsWithoutDevice, CallsFailAndChangeNothing) {
  cGraphics graphics;
  sRenderSettings settings;
  InitRenderSettings(settings);
  // Without a window creation fails and the object stays without a device, which is the state that
  // all the calls below must withstand.
  EXPECT_FALSE(graphics.CreateDevice(nullptr, 0, 0, nullptr));
  EXPECT_FALSE(graphics.BeginFrame(0));
  EXPECT_FALSE(graphics.EndFrame());
  EXPECT_FALSE(graphics.Present());
  EXPECT_FALSE(graphics.PresentWhenDue());
  EXPECT_FALSE(graphics.ApplyRenderSettings(&settings));
  EXPECT_FALSE(graphics.SetTexture(nullptr));
  EXPECT_FALSE(graphics.SetPerspective(1, 1, 1, 2));
  EXPECT_FALSE(graphics.SetRenderTarget(nullptr));
  EXPECT_FALSE(graphics.BeginSprite());
  EXPECT_FALSE(graphics.RestoreStates());
  EXPECT_FALSE(graphics.SaveScreenshot("x.bmp", D3DXIFF_BMP));
  // The failed ApplyRenderSettings must not store its settings. A cache that claimed they were
  // sent would make the first apply on a later device skip calls it needs.
  EXPECT_EQ(graphics.renderSettingsCache.material.Diffuse.r, 1.0f);
  // Releasing when there is nothing to release counts as success, so cleanup code may call it
  // without checking first.
  EXPECT_TRUE(graphics.ReleaseDevice());
}
