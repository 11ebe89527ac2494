// The mode functions of the home screen with the library browser, the help screen and the system-configuration
// screen, and the browser's status texts. Each takes the draw flag (false renders a capture without presenting)
// and returns true.
#pragma once

bool HomeModeFrame(bool draw);
bool HelpModeFrame(bool draw);
bool ConfigModeFrame(bool draw);
// The status texts of the library page shown; drawn by the home frame only.
void DrawBrowserStatus();
// An album size in KB as the status bar shows it: the number and its unit letter (K, M or G).
void ScaleAlbumSize(float kb, float* value, char* unit);
