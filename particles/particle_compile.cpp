// The particle script compiler: the opening of a script and its system and sequence blocks.
#include <string>

#include "engine/graphics.h"
#include "particles/particle_system.h"

namespace {

// Parses by recursive descent over one shared token cursor. Compile prepares the renderer,
// tokenizes the script and checks its opening, then the system block parser calls the sequence
// block parser, which passes properties and events to their own functions. Each step leaves the
// cursor on the first token it has not used. A false result travels straight up the chain, so the
// first error ends the compilation, and Fail keeps its message in g_particleScriptError. What was
// parsed before the error stays in the system.
bool Fail(const char* message) {
  g_particleScriptError = message;
  return false;
}

// Tests before it advances, so on a mismatch the cursor still stands on the unexpected token.
bool ExpectAndSkip(sParticleTokenCursor& cursor, eParticleTokenKind kind, const char* message) {
  if (!cursor.Is(kind)) return Fail(message);
  NextParticleToken(cursor);
  return true;
}

// Counts the sequences already stored in the system. One still being parsed is not among them, and
// a negative count adds 0.
int PoolParticles(const cParticleSystem& system) {
  int total = 0;
  for (const auto& s : system.sequences) total += s->particleCount > 0 ? s->particleCount : 0;
  return total;
}

bool ParseSequenceProperty(cParticleEventSequence& sequence, cParticleSystem& system, sParticleTokenCursor& cursor) {
  // Kind and keyword are saved before the cursor moves on, because they choose the branch after
  // the equals sign has been consumed.
  const eParticleTokenKind kind = cursor.position->kind;
  const std::string keyword = cursor.Text();
  NextParticleToken(cursor);
  if (!ExpectAndSkip(cursor, kEquals, "Expected equals sign!")) return false;
  auto has = [&](const char* word) { return TokenContains(keyword, word) >= 0; };
  switch (kind) {
    case kTexture:
      if (cursor.AtEnd()) return Fail("Expecting a texture file name!");
      // Compile has ended a given folder with a separator, so joining is enough: "fx/" and
      // "smoke.tga" give "fx/smoke.tga".
      sequence.texturePath = system.textureFolder + cursor.Text();
      NextParticleToken(cursor);
      return true;
    case kNumberProperty: {
      sMinMaxFloat value;
      if (!ParseNumberOrMinMax(cursor, value)) return false;
      // A number property with none of these three names is read and ignored, so the cursor still
      // reaches the next statement. An unknown vector property fails instead.
      if (has("EMITRATE")) {
        sequence.emitRate = value;
      } else if (has("LIFETIME")) {
        sequence.lifetime = value;
      } else if (has("NUMPARTICLES")) {
        // A pool is made at once at the end of the block: keep it within what memory allows.
        if (!(value.max >= 0.0f && value.max <= static_cast<float>(kMaxScriptParticles)))
          return Fail("NumParticles must be from 0 to 100000.");
        // Only the upper bound sizes the pool, and its fraction is dropped: 50.7 gives 50. The
        // test above also rejects NaN, which could not be converted to an int.
        sequence.particleCount = static_cast<int>(value.max);
      }
      return true;
    }
    case kVectorProperty: {
      sMinMaxVector value;
      if (!ParseXyz(cursor, value)) return false;
      if (has("EMITRADIUS")) {
        sequence.emitRadius = value;
      } else if (has("GRAVITY")) {
        sequence.gravity = value;
      } else {
        return Fail("Unknown sequence vector property!");
      }
      return true;
    }
    // Blend properties are the one other kind the caller sends here. A keyword without
    // SOURCEBLENDMODE sets the destination mode.
    default: {
      int mode = 0;
      if (!ParseBlendMode(cursor, mode)) return false;
      if (has("SOURCEBLENDMODE")) {
        sequence.sourceBlendMode = mode;
      } else {
        sequence.destBlendMode = mode;
      }
      return true;
    }
  }
}

bool ParseEvent(cParticleEventSequence& sequence, sParticleTokenCursor& cursor) {
  sMinMaxFloat time;
  bool fade = false;
  // The sequence's longest lifetime goes into reading the time, so it must be settled by now. That
  // is why the block parser refuses properties once an event has been read.
  if (!ParseTimeSpec(cursor, time, fade, 0.0f, sequence.lifetime.max)) return false;
  if (!cursor.Is(kSizeProperty) && !cursor.Is(kVelocityProperty) && !cursor.Is(kColorProperty))
    return Fail("Expecting particle property after time specifier!");
  // The cursor stays on the keyword here, because the event's own Parse checks it again before
  // reading the value.
  std::unique_ptr<cParticleEvent> event = CreateParticleEvent(cursor.Text());
  if (!event) return Fail("Unknown event type, or there was an error creating this event.");
  if (fade && !event->SupportsFade()) return Fail("Fading is not supported on this event.");
  if (!event->Parse(cursor)) return false;
  // The event gets its times and joins the sequence only after its value has parsed. Until then
  // the unique_ptr owns it alone and frees it on a failed return.
  event->timeMin = time.min;
  event->timeMax = time.max;
  event->fade = fade;
  sequence.events.push_back(std::move(event));
  return true;
}

}  // namespace

bool ParseEventSequenceBlock(cParticleEventSequence& sequence, cParticleSystem& system, sParticleTokenCursor& cursor) {
  sequence.graphics = system.graphics;
  // The caller leaves the cursor on the block's keyword, and this steps over it to the name.
  NextParticleToken(cursor);
  if (!cursor.Is(kString)) return Fail("Must name particle sequence block!");
  sequence.name = cursor.Text();
  NextParticleToken(cursor);
  if (!ExpectAndSkip(cursor, kOpenBrace, "Expected opening brace for particle sequence block!")) return false;

  bool eventRead = false;
  while (!cursor.AtEnd() && !cursor.Is(kCloseBrace)) {
    switch (cursor.position->kind) {
      case kTexture:
      case kNumberProperty:
      case kVectorProperty:
      case kBlendProperty:
        if (eventRead) return Fail("Cannot specify any sequence properties after specifying events.");
        if (!ParseSequenceProperty(sequence, system, cursor)) return false;
        break;
      case kFade:
      case kAt:
      case kInitial:
      case kFinal:
        eventRead = true;
        if (!ParseEvent(sequence, cursor)) return false;
        break;
      default:
        SetParticleScriptError("Unexpected \"%s\" in Sequence Block!", cursor.Text());
        return false;
    }
  }

  // Compares with the room that is left, since the limit holds for all the sequences together.
  // With 70,000 particles in earlier sequences, 30,000 more pass and 30,001 fail.
  if (sequence.particleCount > kMaxScriptParticles - PoolParticles(system))
    return Fail("The particle system asks for more than 100000 particles.");
  // The system's position can no longer change at this point, because the system block refuses it
  // after the first sequence. The sequence can therefore take its value now.
  sequence.SetPosition(system.position.x, system.position.y, system.position.z);
  sequence.Reset();
  NextParticleToken(cursor);
  return true;
}

bool ParseParticleSystemBlock(sParticleTokenCursor& cursor, cParticleSystem& system) {
  NextParticleToken(cursor);
  bool sequenceRead = false;
  while (!cursor.AtEnd() && !cursor.Is(kCloseBrace)) {
    switch (cursor.position->kind) {
      case kEventSequence: {
        sequenceRead = true;
        auto sequence = std::make_unique<cParticleEventSequence>();
        // A failed sequence is not kept, and it fails the script with its own message.
        if (!ParseEventSequenceBlock(*sequence, system, cursor)) return false;
        system.sequences.push_back(std::move(sequence));
        break;
      }
      case kPosition: {
        if (sequenceRead) return Fail("Cannot specify any particle system properties after specifying sequences.");
        NextParticleToken(cursor);
        if (!ExpectAndSkip(cursor, kEquals, "Expected equals sign!")) return false;
        sMinMaxVector value;
        if (!ParseXyz(cursor, value)) return false;
        // A range is drawn once, at compile time, and the sequences that follow take over the
        // result. With x from 1 to 3, one value in between holds for the whole system, while equal
        // bounds give a fixed place.
        system.position.x = RandomFloatInRange(value.min.x, value.max.x);
        system.position.y = RandomFloatInRange(value.min.y, value.max.y);
        system.position.z = RandomFloatInRange(value.min.z, value.max.z);
        break;
      }
      default:
        SetParticleScriptError("Unexpected \"%s\" in Particle System Block!", cursor.Text());
        return false;
    }
  }
  NextParticleToken(cursor);
  return true;
}

// Without a graphics object this returns before Clear, so the system keeps what it held. After
// that point the old contents are gone, even if the new script fails.
bool cParticleSystem::Compile(cGraphics* graphicsObject, const char* script, const char* folder, bool world) {
  if (!graphicsObject) return false;
  Clear();
  graphics = graphicsObject;
  if (folder && *folder) {
    textureFolder = folder;
    // The platform's separator; a folder written with the other one keeps it.
    if (textureFolder.back() != '/' && textureFolder.back() != '\\') textureFolder += '/';
  }
  // When the graphics object changes, the old one must drop the renderer from both of its receiver
  // lists first, or it would keep pointing at a renderer that now belongs to another.
  if (renderer.graphics && renderer.graphics != graphics) {
    renderer.graphics->RemoveLostReceiver(&renderer);
    renderer.graphics->RemoveResetReceiver(&renderer);
  }
  renderer.graphics = graphics;
  graphics->AddDeviceReceiver(&renderer, true);
  graphics->AddDeviceReceiver(&renderer, false);
  worldSpace = world;
  // Stride and vertex format are chosen by the same flag and must change together, since the
  // format describes the layout of the vertex structure being measured.
  const UINT stride = worldSpace ? sizeof(sParticleWorldVertex) : sizeof(sParticleScreenVertex);
  const DWORD fvf = worldSpace ? kParticleWorldFvf : kParticleScreenFvf;
  constexpr DWORD kPointBufferUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_POINTS | D3DUSAGE_DYNAMIC;
  // The buffer is sized by maxParticles before the script is read, so the script's particle counts
  // do not affect it. A failure here sets no script message in this function.
  if (!renderer.CreateVertexBuffer(static_cast<UINT>(maxParticles) * stride, kPointBufferUsage, fvf)) return false;

  // A null script counts as an empty one and fails the size check below. The list must outlive the
  // cursor, which only holds positions in it.
  const sParticleTokenList tokens = TokenizeParticleScript(script ? script : "");
  sParticleTokenCursor cursor{tokens.begin(), tokens.end()};
  if (tokens.size() < 2) return Fail("This script is too small to be valid.");
  if (!ExpectAndSkip(cursor, kParticleSystem, "First word must be ParticleSystem.")) return false;
  if (!cursor.Is(kString)) return Fail("Must name particle system.");
  name = cursor.Text();
  NextParticleToken(cursor);
  // A number must be present, but its value is neither compared nor stored.
  if (!ExpectAndSkip(cursor, kNumber, "Must have version number.")) return false;
  if (!cursor.Is(kOpenBrace)) return Fail("Missing opening brace for ParticleSystem block.");
  return ParseParticleSystemBlock(cursor, *this);
}
