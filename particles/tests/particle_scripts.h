// Scripts for the particle tests: the welcome screen's swirl and a one-sequence wrapper.
#pragma once

#include <string>

// The swirl of the welcome screen with its emitter at (x, y).
std::string WelcomeScript(int x, int y);
// A system "test" at the given position line (may be empty) holding one sequence "s" of the given body.
std::string OneSequenceScript(const std::string& body, const std::string& position = "");
