// The engine's graphics test window and device, shared with the mesh-model tests.
#include "engine/tests/graphics_fixture.cpp"
