// The particle test scripts.
#include "particles/tests/particle_scripts.h"

#include <cstdio>

// Builds script text for the tests by joining strings. The welcome script has a header and
// position line, then four sequence blocks that differ only in name and velocities. The other
// function wraps a given body in a minimal system.
std::string WelcomeScript(int x, int y) {
  struct sBlock {
    const char* name;
    // Entry 0 is the starting range; entries 1 to 4 are the targets reached at times 1 to 4.
    const char* velocities[5];
  };
  static const sBlock kBlocks[4] = {
      {"swirl1",
       {"XYZ(minmax(-20,0),minmax(0,10),0)", "XYZ(-170,120,0)", "XYZ(-170,-120,0)", "XYZ(170,-120,0)",
        "XYZ(170,120,0)"}},
      {"swirl2",
       {"XYZ(minmax(0,20),minmax(0,10),0)", "XYZ(170,-120,0)", "XYZ(170,120,0)", "XYZ(-170,120,0)",
        "XYZ(-170,-120,0)"}},
      {"swirl3",
       {"XYZ(minmax(-20,0),minmax(-10,0),0)", "XYZ(-150,-100,0)", "XYZ(150,-100,0)", "XYZ(150,100,0)",
        "XYZ(-150,100,0)"}},
      {"swirl3",
       {"XYZ(minmax(-20,0),minmax(-10,0),0)", "XYZ(150,100,0)", "XYZ(-150,100,0)", "XYZ(-150,-100,0)",
        "XYZ(150,-100,0)"}},
  };
  // Two 11-character integers make 42 characters at most, so 64 is enough.
  char position[64];
  std::snprintf(position, sizeof position, "position = XYZ(%d,%d,0)\n", x, y);
  std::string script = "particlesystem \"swirl\" 1.00 {\n";
  script += position;
  for (const sBlock& b : kBlocks) {
    script += std::string("eventsequence \"") + b.name + "\" {\n";
    script +=
        "numparticles = 30\ngravity = XYZ(0,0,0)\nemitrate = 3\nlifetime = 4.5\ntexture = \"particle.png\"\n"
        "initial size = minmax(20,50)\n";
    script += std::string("initial velocity = ") + b.velocities[0] + "\n";
    for (int i = 1; i <= 4; ++i)
      script += "fade so at " + std::to_string(i) + " velocity = " + b.velocities[i] + "\n";
    script += "at 4.0 eventtimer = 0.001\n}\n";
  }
  script += "}\n";
  return script;
}

// The line break after the body keeps a trailing comment from swallowing the closing braces.
std::string OneSequenceScript(const std::string& body, const std::string& position) {
  return "particlesystem \"test\" 1 {\n" + position + "\neventsequence \"s\" {\n" + body + "\n}\n}\n";
}
