// Particle scripts: tokens and keywords, the compiled sequences and events, and the messages of bad scripts.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/tests/graphics_fixture.h"
#include "particles/particle_system.h"
#include "particles/tests/particle_scripts.h"
#include "platform/win32.h"

namespace {

// Tests that take particle scripts from raw text to finished events. The first test cuts short
// fragments with TokenizeParticleScript and compares token kinds and text. The GraphicsTest cases
// pass whole scripts to cParticleSystem::Compile with the fixture's graphics_, then read the
// sequences, events and renderer settings it built. A failed compile returns false and leaves its
// reason in the global g_particleScriptError, so cases that check the message put a known text
// there first. Script text comes from the shared WelcomeScript and OneSequenceScript helpers.
struct sTokenCase {
  const char* fragment;
  // Expected tokens in script order. Bare words are listed in upper case; quoted strings keep
  // their case and line breaks and lose their quotes.
  std::vector<sParticleToken> tokens;
};

// Flattens a list to "kind:text " pairs, with the kind as its number, so two lists compare as one
// string and a failure prints both in full.
std::string Describe(const sParticleTokenList& tokens) {
  std::string out;
  for (const sParticleToken& t : tokens) out += std::to_string(t.kind) + ":" + t.text + " ";
  return out;
}

}  // namespace

TEST(ParticleScriptTokens, FragmentsCutAndClassifyAsTheLanguageSays) {
  // Edge rows worth knowing: an empty quoted string gives no token at all; a quote that is never
  // closed turns the rest of the text into one upper-cased unknown word; a lone slash splits words
  // and is a token itself. "7x" and "-2" count as numbers, while ".5" and "+3" do not. EVENTTIMER
  // has the same kind as a size property.
  const sTokenCase cases[] = {
      {"particlesystem \"swirl\" 1.00 {",
       {{kParticleSystem, "PARTICLESYSTEM"}, {kString, "swirl"}, {kNumber, "1.00"}, {kOpenBrace, "{"}}},
      {"position = XYZ(512,-3.5,0)",
       {{kPosition, "POSITION"}, {kEquals, "="}, {kXyz, "XYZ"}, {kOpenParen, "("}, {kNumber, "512"},
        {kComma, ","}, {kNumber, "-3.5"}, {kComma, ","}, {kNumber, "0"}, {kCloseParen, ")"}}},
      // "=" is an ordinary character inside a word: the value is swallowed.
      {"lifetime =4.5", {{kNumberProperty, "LIFETIME"}, {kEquals, "=4.5"}}},
      // A blank before "(" makes the parenthesis and the first component one token.
      {"XYZ (1,2,3)",
       {{kXyz, "XYZ"}, {kOpenParen, "(1"}, {kComma, ","}, {kNumber, "2"}, {kComma, ","}, {kNumber, "3"},
        {kCloseParen, ")"}}},
      {"minmax(20,50)",
       {{kMinMax, "MINMAX"}, {kOpenParen, "("}, {kNumber, "20"}, {kComma, ","}, {kNumber, "50"},
        {kCloseParen, ")"}}},
      {"word// comment \"not text\"\nnext", {{kUnknown, "WORD"}, {kUnknown, "NEXT"}}},
      {"texture\"Mixed Case\nName\"", {{kTexture, "TEXTURE"}, {kString, "Mixed Case\nName"}}},
      {"\"\" {}", {{kOpenBrace, "{"}, {kCloseBrace, "}"}}},
      {"\"never closed { }", {{kUnknown, "NEVER CLOSED { }"}}},
      {"a/b", {{kUnknown, "A"}, {kUnknown, "/"}, {kUnknown, "B"}}},
      {".5 +3 -2 7x", {{kUnknown, ".5"}, {kUnknown, "+3"}, {kNumber, "-2"}, {kNumber, "7x"}}},
      {"a\tb\r\nc\vd\fe",
       {{kUnknown, "A"}, {kUnknown, "B"}, {kUnknown, "C"}, {kUnknown, "D"}, {kUnknown, "E"}}},
      {"fade so at initial final so2 sobo",
       {{kFade, "FADE"}, {kSo, "SO"}, {kAt, "AT"}, {kInitial, "INITIAL"}, {kFinal, "FINAL"}, {kUnknown, "SO2"},
        {kUnknown, "SOBO"}}},
      // Substrings decide, in the classifier's order.
      {"initialsize colorred velocityx eventtimer spawndir gravity emitradius numparticles emitrate",
       {{kInitial, "INITIALSIZE"}, {kColorProperty, "COLORRED"}, {kVelocityProperty, "VELOCITYX"},
        {kSizeProperty, "EVENTTIMER"}, {kVectorProperty, "SPAWNDIR"}, {kVectorProperty, "GRAVITY"},
        {kVectorProperty, "EMITRADIUS"}, {kNumberProperty, "NUMPARTICLES"}, {kNumberProperty, "EMITRATE"}}},
      {"sourceblendmode destblendmode blend_srcalpha rgba eventsequence",
       {{kBlendProperty, "SOURCEBLENDMODE"}, {kBlendProperty, "DESTBLENDMODE"}, {kBlendMode, "BLEND_SRCALPHA"},
        {kRgba, "RGBA"}, {kEventSequence, "EVENTSEQUENCE"}}},
  };
  for (const sTokenCase& c : cases) {
    const sParticleTokenList tokens = TokenizeParticleScript(c.fragment);
    // Both sides go through Describe, and the fragment is streamed so that a failing row can be
    // told apart from its neighbours.
    EXPECT_EQ(Describe(tokens), Describe(c.tokens)) << c.fragment;
  }
  // The result is the position of the match: in COLORRED the R at 4 is followed by another R, so
  // RED first fits at 5. No match has to be -1, because 0 is a valid position.
  EXPECT_EQ(TokenContains("COLORRED", "RED"), 5);
  EXPECT_EQ(TokenContains("COLOR", "RED"), -1);
}

// Seven events per sequence: one initial size, one initial velocity, four velocity fades at 1 to
// 4, and the event timer at 4.
TEST_F(GraphicsTest, WelcomeScriptCompilesToFourSequencesOfSevenEvents) {
  // The seed is fixed, and the checks below read only range bounds and fixed times, so they hold
  // whatever number is drawn inside a range.
  PlatformSeedRand(1);
  cParticleSystem system;
  // ASSERT rather than EXPECT, since the lines below read what the compile built; the stream adds
  // the compiler's own message to a failure.
  ASSERT_TRUE(system.Compile(graphics_, WelcomeScript(512, 364).c_str(), "skin", false)) << g_particleScriptError;
  EXPECT_EQ(system.name, "swirl");
  // The folder was passed as "skin", so the compile added the closing slash.
  EXPECT_EQ(system.textureFolder, "skin/");
  EXPECT_FALSE(system.worldSpace);
  EXPECT_EQ(system.position.x, 512.0f);
  EXPECT_EQ(system.position.y, 364.0f);
  // One screen-space point buffer of 200 points.
  EXPECT_EQ(system.renderer.vertexBufferLength, 200u * 24u);
  // 0x248 is D3DUSAGE_DYNAMIC (0x200), D3DUSAGE_POINTS (0x40) and D3DUSAGE_WRITEONLY (0x08).
  EXPECT_EQ(system.renderer.vertexBufferUsage, DWORD(0x248));
  // 0x64 is D3DFVF_XYZRHW (0x04), D3DFVF_PSIZE (0x20) and D3DFVF_DIFFUSE (0x40): four floats, one
  // float and one colour, which make the 24 bytes per point used above.
  EXPECT_EQ(system.renderer.vertexFormat, DWORD(0x64));

  ASSERT_EQ(system.sequences.size(), 4u);
  // "swirl3" is there twice on purpose of the check: sequence names need not be unique, and both
  // blocks are kept in script order.
  const char* names[] = {"swirl1", "swirl2", "swirl3", "swirl3"};
  for (size_t i = 0; i < 4; ++i) {
    const cParticleEventSequence& s = *system.sequences[i];
    EXPECT_EQ(s.name, names[i]);
    EXPECT_EQ(s.particleCount, 30);
    EXPECT_EQ(s.particles.size(), 30u);
    // The compile makes room for all 30 particles, but none is alive until the system runs.
    EXPECT_EQ(s.LivingParticles(), 0);
    EXPECT_EQ(s.emitRate.min, 3.0f);
    EXPECT_EQ(s.lifetime.max, 4.5f);
    EXPECT_EQ(s.texturePath, "skin/particle.png");
    // The system's position reaches each sequence as its emitter position, which fits the rule
    // that system properties must come before the first sequence.
    EXPECT_EQ(s.emitterPosition.x, 512.0f);
    ASSERT_EQ(s.events.size(), 7u);
    // Sorted by time; the velocity target at 4 stays before the timer at 4.
    const float times[] = {0, 0, 1, 2, 3, 4, 4};
    const bool fades[] = {false, false, true, true, true, true, false};
    for (size_t e = 0; e < 7; ++e) {
      EXPECT_EQ(s.events[e]->resolvedTime, times[e]) << names[i] << " event " << e;
      EXPECT_EQ(s.events[e]->fade, fades[e]) << names[i] << " event " << e;
    }
    // typeid on a reference to a polymorphic object gives the class of the object itself; on a
    // pointer it would give only the pointer type.
    const cParticleEvent& size = *s.events[0];
    const cParticleEvent& timer = *s.events[6];
    EXPECT_EQ(typeid(size), typeid(cParticleEventSize));
    EXPECT_EQ(typeid(timer), typeid(cParticleEventEventTimer));
    // No later size event fades, so the size has nothing to move toward.
    EXPECT_EQ(s.events[0]->fadeTarget, nullptr);
    // The velocities form a chain, 1 to 2, 2 to 3, 3 to 4 and 4 to 5: each points at the next
    // fading event of its own class. The targets are plain pointers to events that the sequence
    // itself holds.
    for (size_t e = 1; e < 5; ++e) EXPECT_EQ(s.events[e]->fadeTarget, s.events[e + 1].get()) << e;
    // The last velocity ends the chain, as the timer after it is of another class.
    EXPECT_EQ(s.events[5]->fadeTarget, nullptr);
  }
  // "XYZ(minmax(-20,0),minmax(0,10),0)" reads min (-20, 0, 0) and max (0, 10, 0).
  const auto& velocity = static_cast<const cParticleEventVelocity&>(*system.sequences[0]->events[1]);
  EXPECT_EQ(velocity.value.min.x, -20.0f);
  EXPECT_EQ(velocity.value.min.y, 0.0f);
  EXPECT_EQ(velocity.value.max.x, 0.0f);
  EXPECT_EQ(velocity.value.max.y, 10.0f);

  // Compiling again replaces what the first compile built.
  ASSERT_TRUE(system.Compile(graphics_, OneSequenceScript("lifetime = 1").c_str(), nullptr, true));
  ASSERT_EQ(system.sequences.size(), 1u);
  // A null folder keeps the one set by the earlier compile.
  EXPECT_EQ(system.textureFolder, "skin/");
  // With the last argument true the points are in world space: 0x62 has D3DFVF_XYZ (three floats)
  // in place of D3DFVF_XYZRHW (four), so a point takes 20 bytes instead of 24.
  EXPECT_EQ(system.renderer.vertexFormat, DWORD(0x62));
  EXPECT_EQ(system.renderer.vertexBufferLength, 200u * 20u);
}

TEST_F(GraphicsTest, SequencePropertiesAndTimeSpecifiers) {
  PlatformSeedRand(1);
  cParticleSystem system;
  ASSERT_TRUE(system.Compile(graphics_, OneSequenceScript(R"(
      final size = 2
      )").c_str(), "", true));
  EXPECT_EQ(system.sequences[0]->events[0]->resolvedTime, 0.0f);  // FINAL with no lifetime yet

  ASSERT_TRUE(system.Compile(graphics_, OneSequenceScript(R"(
      numparticles = minmax(10,30.9)
      numparticles = 12   // the last one wins
      lifetime = minmax(2,3)
      emitradius = XYZ(1,minmax(2,3),-4)
      sourceblendmode = BLEND_SRCALPHA
      destblendmode = BLEND_SRCALPHASAT
      texture = spark.png
      fade so final colorred = 1
      at minmax(0.5,0.5) colorgreen = 0
      initial color = RGBA(1,0,0,1)
      )").c_str(), "/skins\\", true));
  // This reference holds only until the next Compile on the same system, which replaces the
  // sequences; the later check therefore uses a system of its own.
  const cParticleEventSequence& s = *system.sequences[0];
  EXPECT_EQ(s.particleCount, 12);
  EXPECT_EQ(s.lifetime.min, 2.0f);
  EXPECT_EQ(s.emitRadius.max.y, 3.0f);
  // A plain number fills both ends of the range, so -4 is found in min as well as max.
  EXPECT_EQ(s.emitRadius.min.z, -4.0f);
  EXPECT_EQ(s.sourceBlendMode, 5);
  // BLEND_SRCALPHASAT begins with the whole of BLEND_SRCALPHA, so the two values 5 and 11 show
  // that the longer name is not taken for the shorter one.
  EXPECT_EQ(s.destBlendMode, 11);
  // The folder already ends in a backslash, so no slash is added.
  EXPECT_EQ(s.texturePath, "/skins\\SPARK.PNG");  // an unquoted name is upper-cased
  ASSERT_EQ(s.events.size(), 3u);
  // The script lists these as final, at and initial; sorting by time turns them round to 0, 0.5
  // and 3.
  EXPECT_EQ(s.events[0]->resolvedTime, 0.0f);
  // Equal bounds leave a single possible result, so the time is exact although it is given as a
  // range.
  EXPECT_EQ(s.events[1]->resolvedTime, 0.5f);
  EXPECT_EQ(s.events[2]->resolvedTime, 3.0f);  // FINAL: the lifetime's maximum so far
  EXPECT_TRUE(s.events[2]->fade);
  // Classes are compared exactly: a colour does not fade toward a red channel.
  EXPECT_EQ(s.events[0]->fadeTarget, nullptr);

  cParticleSystem big;
  ASSERT_TRUE(big.Compile(graphics_, OneSequenceScript("numparticles = 30.9").c_str(), "", true));
  // The fraction is cut off, not rounded: 30.9 gives 30 particles, not 31.
  EXPECT_EQ(big.sequences[0]->particles.size(), 30u);
}

TEST_F(GraphicsTest, BadScriptsFailWithTheirMessage) {
  struct sCase {
    std::string script;
    const char* message;
  };
  auto seq = [](const std::string& body) { return OneSequenceScript(body); };
  // Closes the wrapper's own sequence, adds two more and leaves the last one open for the
  // wrapper's closing braces. Each count of 40000 is within the limit for one sequence; only the
  // sum of 120000 exceeds 100000.
  const std::string tooMany = "numparticles = 40000\n}\neventsequence \"b\" {\nnumparticles = 40000\n}\n"
                              "eventsequence \"c\" {\nnumparticles = 40000";
  // Some messages follow from how tokens are cut. "lifetime =4.5" passes the equals check, but its
  // value went into the equals token, so the number is reported as absent. "XYZ (0,0,0)" loses its
  // first component to the "(0" token in the same way. An unterminated name becomes an unknown
  // word, and so reads as a name that was not given.
  const sCase cases[] = {
      {"", "This script is too small to be valid."},
      {"particlesystem", "This script is too small to be valid."},
      {"system \"x\" 1 { }", "First word must be ParticleSystem."},
      {"particlesystem swirl 1.00 { }", "Must name particle system."},
      {"particlesystem \"swirl 1.00 { }", "Must name particle system."},  // unterminated name
      {"particlesystem \"x\" {", "Must have version number."},
      {"particlesystem \"x\" 1", "Missing opening brace for ParticleSystem block."},
      {"particlesystem \"x\" 1 }", "Missing opening brace for ParticleSystem block."},
      {"particlesystem \"x\" 1 { bogus }", "Unexpected \"BOGUS\" in Particle System Block!"},
      {"particlesystem \"x\" 1 { position XYZ(0,0,0) }", "Expected equals sign!"},
      {"particlesystem \"x\" 1 { eventsequence \"a\" { } position = XYZ(0,0,0) }",
       "Cannot specify any particle system properties after specifying sequences."},
      {"particlesystem \"x\" 1 { eventsequence a { } }", "Must name particle sequence block!"},
      {"particlesystem \"x\" 1 { eventsequence \"a { } }", "Must name particle sequence block!"},
      {"particlesystem \"x\" 1 { eventsequence \"a\" lifetime = 1 }",
       "Expected opening brace for particle sequence block!"},
      {seq("bogus = 1"), "Unexpected \"BOGUS\" in Sequence Block!"},
      {seq("lifetime 1"), "Expected equals sign!"},
      {seq("lifetime =4.5"), "Expecting either MinMax(...) or a number value."},
      {seq("lifetime = "), "Expecting either MinMax(...) or a number value."},
      {seq("gravity = XYZ (0,0,0)"), "Expecting either MinMax(...) or a number value."},
      {seq("gravity = (0,0,0)"), "Expecting XYZ(...)!"},
      {seq("gravity = XYZ 0,0,0)"), "Expecting ( after XYZ!"},
      {seq("gravity = XYZ(0,0)"), "Vector components must be seperated by a comma."},
      {seq("gravity = XYZ(0,0,0"), "Expecting ) to close vector."},
      {seq("spawndir = XYZ(0,0,0)"), "Unknown sequence vector property!"},
      {seq("lifetime = minmax 1,2)"), "Expecting opening paren after MinMax keyword."},
      {seq("lifetime = minmax(,2)"), "Expecting first number within MinMax(...)."},
      {seq("lifetime = minmax(1)"), "Expecting comma within MinMax(...)."},
      {seq("lifetime = minmax(1,)"), "Expecting second number within MinMax(...)."},
      {seq("lifetime = minmax(1,2,"), "Missing closing paren on MinMax(...)."},
      {seq("lifetime = 1e999"), "Number \"1e999\" is out of range."},
      {seq("lifetime = -nan"), "Number \"-nan\" is out of range."},
      {seq("emitrate = minmax(0,2e9)"), "Number \"2e9\" is out of range."},
      {seq("numparticles = 100001"), "NumParticles must be from 0 to 100000."},
      {seq("numparticles = -1"), "NumParticles must be from 0 to 100000."},
      {seq(tooMany), "The particle system asks for more than 100000 particles."},
      {seq("sourceblendmode = 5"), "Expecting alpha blend mode (BLEND_SRCALPHA, BLEND_INVSRCALPHA, etc.)."},
      {seq("destblendmode = BLEND_SRCALPHAX"), "Invalid alpha blending mode!"},
      {"particlesystem \"x\" 1 { eventsequence \"a\" { texture =", "Expecting a texture file name!"},
      {seq("initial size = 1 lifetime = 2"), "Cannot specify any sequence properties after specifying events."},
      {seq("fade at 1 size = 2"), "Expecting \"so\" after \"fade\"."},
      {seq("so fade at 1 size = 2"), "Unexpected \"SO\" in Sequence Block!"},
      {seq("at fade so 1 size = 2"), "Expecting either MinMax(...) or a number value."},
      {seq("fade so initial size = 1"), "Cannot use \"fade so\" modifier on \"initial\" times."},
      {seq("fade so size = 1"), "Expected time specifier: \"[fade so] at\", \"initial\", or \"[fade so] final\""},
      {seq("at 1 = 2"), "Expecting particle property after time specifier!"},
      {seq("at 1"), "Expecting particle property after time specifier!"},
      {seq("fade so at 1 eventtimer = 1"), "Fading is not supported on this event."},
      {seq("at 1 size 2"), "Expecting = after property."},
      {seq("initial color = RGBA(1,0,0)"), "Color components must be seperated by a comma."},
      {seq("initial color = XYZ(1,0,0,1)"), "Expecting RGBA(...)!"},
      {seq("initial color = RGBA 1,0,0,1)"), "Expecting ( after RGBA!"},
      {seq("initial velocity = RGBA(1,0,0,1)"), "Expecting XYZ(...)!"},
      // A sequence that fails inside its block fails the script, even when a brace closes the system next.
      {"particlesystem \"x\" 1 { eventsequence \"a\" { lifetime = } }",
       "Expecting either MinMax(...) or a number value."},
  };
  for (const sCase& c : cases) {
    // Reset for each row, so that a message left by the row before cannot make this one pass.
    g_particleScriptError = "No Error!";
    cParticleSystem* system = new cParticleSystem;
    EXPECT_FALSE(system->Compile(graphics_, c.script.c_str(), "", false)) << c.script;
    EXPECT_EQ(g_particleScriptError, c.message) << c.script;
    // Picks out the last row only. The row with an empty lifetime has a line break before its
    // brace, added by OneSequenceScript, and so does not match.
    if (c.script.find("lifetime = }") != std::string::npos) {
      EXPECT_TRUE(system->sequences.empty()) << "a failed sequence is not kept";
    }
    delete system;  // the caller discards a system whose compile failed; the sanitizer checks nothing leaks
  }

  // An over-long word is cut to fit the message.
  const std::string longWord(400, 'w');
  cParticleSystem system;
  EXPECT_FALSE(system.Compile(graphics_, seq(longWord).c_str(), "", false));
  // The 400-letter word alone is longer than this, so the message was cut at 255 characters and
  // its closing words are lost.
  EXPECT_EQ(g_particleScriptError.size(), 255u);
  // rfind with start position 0 can match only at the very beginning, which makes this a test of
  // the prefix.
  EXPECT_EQ(g_particleScriptError.rfind("Unexpected \"WWW", 0), 0u);

  // Without a graphics object nothing is compiled and the message stays.
  g_particleScriptError = "No Error!";
  // An empty script would normally give the "too small" message; that it does not shows the
  // graphics check comes first.
  EXPECT_FALSE(system.Compile(nullptr, "", "", false));
  EXPECT_EQ(g_particleScriptError, "No Error!");

  // A block left open runs to the end of the script and closes there.
  ASSERT_TRUE(system.Compile(graphics_, "particlesystem \"x\" 1 { eventsequence \"a\" { lifetime = 2", "", false));
  // Neither block is closed here, yet the sequence is kept. The same object has just failed two
  // compiles, so a failure does not stop it from being used again.
  ASSERT_EQ(system.sequences.size(), 1u);
  EXPECT_EQ(system.sequences[0]->lifetime.max, 2.0f);
}
