// Seams for tests of D3DX: font creation refused. Off unless a test turns it on; the shipped program never
// calls it.
#pragma once

// While on, D3DXCreateFontIndirectA and D3DXCreateFontA fail with D3DERR_NOTAVAILABLE, as for a face the system
// does not have.
void D3DXTestRefuseFonts(bool on);
