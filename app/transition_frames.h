// What the transition effects share: their render targets, the capture of a document frame into one, and the
// card of the 3D flip.
#pragma once

class cTexture;

inline constexpr char kOldFrameTarget[] = "OffScreenImage";
inline constexpr char kNewFrameTarget[] = "OffScreenImage2";

// The effect for a transition of the group after the effect last: see BeginImageTransition.
int ChooseTransitionEffect(int group, int last);
// Makes effect (1 to 17) the chosen one and captures the old frame where it shows; variant chooses the spin's
// direction or the flip's variant, -1 draws it (the flip avoiding its last one).
void PrepareTransition(int effect, int variant);
// Running false and no step.
void EndTransition();
// Whether *target is still the texture manager's render target of that name; it goes with the device's default
// pool on a loss, and *target is then cleared.
bool TransitionTargetAlive(cTexture** target, const char* name);
// Renders one frame of the open document (head-light, image transform, content draw) into the named client-sized
// target, made on first use; false when it cannot be made or set.
bool CaptureDocumentFrame(cTexture** target, const char* name);
// Writes the flip card's back-face texture coordinates for the variant.
void WriteFlipBackFace(int variant);
