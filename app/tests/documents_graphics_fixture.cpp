// The engine's graphics test window and the widget test window built on it, shared with the application tests.
#include "ui/tests/ui_fixture.cpp"
