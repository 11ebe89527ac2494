// The codes shared by every widget: type codes, window flags, part states and the event kinds widgets post.
#pragma once

// The type field of every widget; it decides which handler of the container a widget's messages go to.
enum eUiWidgetType : int {
  kUiTypeWindow = 1,
  kUiTypeButton = 2,
  kUiTypeSlider = 6,
  kUiTypeScrollBar = 7,
  kUiTypeListBox = 8,
  kUiTypeInputBox = 9,
  kUiTypeTabBar = 10,
  kUiTypeComboBox = 11,  // kept with the popups
  kUiTypeMenu = 12,      // kept with the popups
  kUiTypeButtonGroup = 13,
};

enum eUiWindowFlag : int {
  kUiFlagFocus = 0x01,
  kUiFlagVisible = 0x02,
  kUiFlagUser = 0x04,
  kUiFlagEnabled = 0x08,
  kUiFlagDefault = 0x10,
};

// The visual state of a button, a button-group item, a scroll-bar part or a slider thumb.
enum eUiPartState : int {
  kUiStateNormal = 0,
  kUiStateHover = 1,
  kUiStatePressed = 2,
  kUiStateDisabled = 3,
};

// One bit each, tested against a widget's event mask.
enum eUiEvent : int {
  kUiEventPressed = 0x0001,
  kUiEventClicked = 0x0002,
  kUiEventDoubleClick = 0x0004,
  kUiEventRightButton = 0x0008,
  kUiEventListKey = 0x0080,
  kUiEventValueChanged = 0x0200,
  kUiEventSelected = 0x0400,
  kUiEventFocusIn = 0x0800,
  kUiEventFocusOut = 0x1000,
};

// Colour fades between part states last this long.
constexpr unsigned kUiStateFadeMs = 1000;
