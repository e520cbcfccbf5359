// Lock states from the X server's keyboard indicators, through the
// display connection Qt already holds. Built outside the unity batches:
// Xlib's macros (None, Bool, Status ...) clash with other sources.
#include "kzui/lockkeys.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace kzui {
namespace {

std::optional<bool> Indicator(Display* display, const char* name) {
  const Atom atom = XInternAtom(display, name, True);
  if (atom == 0) return std::nullopt;
  int index = -1;
  Bool on = False;
  if (!XkbGetNamedIndicator(display, atom, &index, &on, nullptr, nullptr) || index < 0) return std::nullopt;
  return on != False;
}

}  // namespace

LockKeys lock_keys() {
  LockKeys keys;
  auto* app = qGuiApp;
  if (!app || QGuiApplication::platformName() != QLatin1String("xcb")) return keys;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return keys;
  keys.kana = Indicator(display, "Kana");
  keys.caps = Indicator(display, "Caps Lock");
  keys.num = Indicator(display, "Num Lock");
  keys.scroll = Indicator(display, "Scroll Lock");
  return keys;
}

}  // namespace kzui
