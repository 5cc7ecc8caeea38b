#pragma once
// The mouse on the X server, as a user moves it: the X server's XTEST
// extension moves the pointer and presses and releases its buttons, and
// the server hands the events to the window under the pointer (or to the
// one that grabbed it), as it does those of the user's hand.
#include <xcb/xcb.h>

#include "tests/support/XKeys.h"

namespace tavi::test::xmouse {

constexpr uint8_t kLeft = 1;

// The pointer to (x, y) on the screen.
inline bool MoveTo(xcb_connection_t* c, int x, int y) {
  const bool ok = xkeys::FakeInput(c, XCB_MOTION_NOTIFY, 0, int16_t(x), int16_t(y));
  xcb_flush(c);
  return ok;
}

inline bool Press(xcb_connection_t* c, uint8_t button = kLeft) {
  const bool ok = xkeys::FakeInput(c, XCB_BUTTON_PRESS, button);
  xcb_flush(c);
  return ok;
}

inline bool Release(xcb_connection_t* c, uint8_t button = kLeft) {
  const bool ok = xkeys::FakeInput(c, XCB_BUTTON_RELEASE, button);
  xcb_flush(c);
  return ok;
}

}  // namespace tavi::test::xmouse
