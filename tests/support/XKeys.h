#pragma once
// Keys typed on the X server's own keyboard, as a user types them: the X
// server's XTEST extension (Xvfb has it) presses and releases them, and
// the server hands them to the window its input focus is on, whichever
// window the program or the window manager believes has it. A key typed
// while the focus is on no window of the program reaches none of them.
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace tavi::test::xkeys {

// The keys' X key symbols (a letter's is its lower-case character).
constexpr uint32_t kReturn = 0xff0d;
constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kLeft = 0xff51;
constexpr uint32_t kUp = 0xff52;
constexpr uint32_t kRight = 0xff53;
constexpr uint32_t kDown = 0xff54;
constexpr uint32_t kAltLeft = 0xffe9;

// The key code the keyboard gives the symbol without a modifier; 0 where
// no key does.
inline xcb_keycode_t KeyCodeOf(xcb_connection_t* c, uint32_t symbol) {
  const xcb_setup_t* s = xcb_get_setup(c);
  const int count = s->max_keycode - s->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* r =
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, s->min_keycode, uint8_t(count)), nullptr);
  if (!r) return 0;
  const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(r);
  xcb_keycode_t code = 0;
  for (int i = 0; i < count && code == 0; ++i)
    if (symbols[i * r->keysyms_per_keycode] == symbol) code = xcb_keycode_t(s->min_keycode + i);
  std::free(r);
  return code;
}

// One input event faked on the server: a key's or a mouse button's press
// or release (the key code or the button number as detail), or the
// pointer moved to (x, y) on the screen (XCB_MOTION_NOTIFY, detail 0);
// false when the server refused it or has no XTEST.
inline bool FakeInput(xcb_connection_t* c, uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0) {
  static xcb_extension_t xtest = {"XTEST", 0};
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xtest);
  if (!ext || !ext->present) return false;
  struct {
    uint8_t major, minor;  // filled in by xcb
    uint16_t length;
    uint8_t type, detail;
    uint16_t pad0;
    uint32_t time;
    xcb_window_t root;
    uint8_t pad1[8];
    int16_t rootX, rootY;
    uint8_t pad2[7];
    uint8_t device;
  } request{};
  static_assert(sizeof request == 36);
  request.type = type;
  request.detail = detail;
  request.time = XCB_CURRENT_TIME;
  request.root = XCB_NONE;  // the screen the pointer is on
  request.rootX = x;
  request.rootY = y;
  iovec parts[3];  // the first two are xcb's own
  parts[2].iov_base = &request;
  parts[2].iov_len = sizeof request;
  const xcb_protocol_request_t fakeInput = {1, &xtest, 2, 1};
  const xcb_void_cookie_t cookie = {xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &fakeInput)};
  xcb_generic_error_t* error = xcb_request_check(c, cookie);
  std::free(error);
  return error == nullptr;
}

// One press (XCB_KEY_PRESS) or release (XCB_KEY_RELEASE) of the key.
inline bool Fake(xcb_connection_t* c, uint8_t type, xcb_keycode_t code) {
  return code != 0 && FakeInput(c, type, code);
}

// The key typed with the modifiers held (their symbols, such as
// kAltLeft): the modifiers pressed in order, the key pressed and
// released, the modifiers released. False when a key is not on the
// keyboard or the server refused it.
inline bool Type(xcb_connection_t* c, uint32_t symbol, std::initializer_list<uint32_t> held = {}) {
  bool ok = true;
  for (uint32_t m : held) ok = Fake(c, XCB_KEY_PRESS, KeyCodeOf(c, m)) && ok;
  const xcb_keycode_t code = KeyCodeOf(c, symbol);
  ok = Fake(c, XCB_KEY_PRESS, code) && ok;
  ok = Fake(c, XCB_KEY_RELEASE, code) && ok;
  for (auto m = held.end(); m != held.begin();) ok = Fake(c, XCB_KEY_RELEASE, KeyCodeOf(c, *--m)) && ok;
  xcb_flush(c);
  return ok;
}

}  // namespace tavi::test::xkeys
