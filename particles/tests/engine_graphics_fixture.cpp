// The engine's graphics test fixture (window, device, read-back, loss), shared by the particle tests.
#include "engine/tests/graphics_fixture.cpp"
