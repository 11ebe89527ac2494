// The engine's graphics test window and device and the widget test window's input and read-back, shared with
// the application tests.
#include "engine/tests/graphics_fixture.cpp"
#include "ui/tests/ui_fixture.cpp"
