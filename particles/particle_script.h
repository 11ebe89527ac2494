// Particle scripts: the tokenizer, the keyword classifier, the shared token cursor, the last error message and
// the parsers of values, properties and time specifiers that the block parsers and the events share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "particles/particle_random.h"

enum eParticleTokenKind {
  kUnknown,
  // Punctuation.
  kNumber,
  kString,
  kEquals,
  kComma,
  kOpenParen,
  kCloseParen,
  kOpenBrace,
  kCloseBrace,
  kQuote,
  // Structure and value keywords.
  kParticleSystem,
  kEventSequence,
  kMinMax,
  kXyz,
  kRgba,
  kTexture,
  kBlendMode,
  kPosition,
  // Time keywords.
  kFade,
  kSo,
  kAt,
  kInitial,
  kFinal,
  // Event properties ("EVENTTIMER" is a size property).
  kSizeProperty,
  kVelocityProperty,
  kColorProperty,
  // Sequence properties.
  kNumberProperty,
  kVectorProperty,
  kBlendProperty,
};

struct sParticleToken {
  eParticleTokenKind kind = kUnknown;
  std::string text;
};

using sParticleTokenList = std::vector<sParticleToken>;

// A position in a token list and the list's end; reading at the end finds a token of no kind.
struct sParticleTokenCursor {
  sParticleTokenList::const_iterator position;
  sParticleTokenList::const_iterator end;

  bool AtEnd() const { return position == end; }
  bool Is(eParticleTokenKind kind) const { return position != end && position->kind == kind; }
  const std::string& Text() const;
};

void NextParticleToken(sParticleTokenCursor& cursor);

struct sBlendModeName {
  char name[33];
  int value;
};

constexpr int kBlendModeCount = 11;
extern const sBlendModeName g_blendModes[kBlendModeCount];

// The largest magnitude of a number in a script.
constexpr double kMaxScriptNumber = 1e9;

// The message of the last failing compile step; "No Error!" until the first one.
extern std::string g_particleScriptError;
// Sets g_particleScriptError to the format with one %s replaced by text, cut to 255 characters.
void SetParticleScriptError(const char* format, const std::string& text);

sParticleTokenList TokenizeParticleScript(std::string_view text);
void ClassifyParticleToken(sParticleToken& token);
// The position of keyword in text, or -1.
int TokenContains(const std::string& text, const char* keyword);

// Each reads at the cursor, moves it past what it consumed, writes its record only on success, and on failure
// sets g_particleScriptError and leaves the cursor at the token that failed.
bool ParseNumberOrMinMax(sParticleTokenCursor& cursor, sMinMaxFloat& value);
bool ParseXyz(sParticleTokenCursor& cursor, sMinMaxVector& value);
bool ParseRgba(sParticleTokenCursor& cursor, sMinMaxColor& value);
bool ParseBlendMode(sParticleTokenCursor& cursor, int& value);

// Start at an event keyword: step over it, require "=" and read the value.
bool ParseNumberProperty(sParticleTokenCursor& cursor, sMinMaxFloat& value);
bool ParseVectorProperty(sParticleTokenCursor& cursor, sMinMaxVector& value);
bool ParseColorProperty(sParticleTokenCursor& cursor, sMinMaxColor& value);

bool ParseTimeSpec(sParticleTokenCursor& cursor, sMinMaxFloat& time, bool& fade, float initialTime, float finalTime);
