// The engine's graphics test window and device, shared with the application tests.
#include "engine/tests/graphics_fixture.cpp"
