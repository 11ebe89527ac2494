// The engine's graphics test window and device, shared with the model tests.
#include "engine/tests/graphics_fixture.cpp"
