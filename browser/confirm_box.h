// The small modal box that confirms clearing a whole list of the library.
#pragma once

class cUiContainer;
struct sEvent;

// Builds, registers and shows g_confirmBox under the message id (0x2010 albums or favourite images, 0x2011
// favourite models); nothing when the box exists. Returns the box, or null when there is none.
cUiContainer* BuildConfirmBox(int messageId);
void OnConfirmClearClick(sEvent* event);        // 0x2010
void OnConfirmClearModelsClick(sEvent* event);  // 0x2011
