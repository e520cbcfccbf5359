// Input events as message records, and the application-wide pre-translation
// filter.
#include "kzui/messages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

#include "kzui/thread.h"

namespace kzui {

namespace {

struct KeyCode {
  int key;
  uint32_t vk;
};

// Keys whose code is not a plain range. Shifted symbols of a US layout map
// to the key that carries them.
constexpr KeyCode kKeys[] = {
    {Qt::Key_Backspace, 8},   {Qt::Key_Tab, 9},         {Qt::Key_Backtab, 9},     {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},     {Qt::Key_Enter, 13},      {Qt::Key_Shift, 16},      {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},        {Qt::Key_Pause, 19},      {Qt::Key_CapsLock, 20},   {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},      {Qt::Key_PageUp, 33},     {Qt::Key_PageDown, 34},   {Qt::Key_End, 35},
    {Qt::Key_Home, 36},       {Qt::Key_Left, 37},       {Qt::Key_Up, 38},         {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},       {Qt::Key_Print, 44},      {Qt::Key_Insert, 45},     {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},       {Qt::Key_Menu, 93},       {Qt::Key_NumLock, 144},   {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},     {Qt::Key_Equal, 187},     {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},     {Qt::Key_Less, 188},      {Qt::Key_Minus, 189},     {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},    {Qt::Key_Greater, 190},   {Qt::Key_Slash, 191},     {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192}, {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220}, {Qt::Key_Bar, 220},       {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222}, {Qt::Key_QuoteDbl, 222}, {Qt::Key_Exclam, '1'},    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},   {Qt::Key_Percent, '5'},   {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'},  {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

// Keypad keys (with Qt::KeypadModifier).
uint32_t keypad_key(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + static_cast<uint32_t>(key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    case Qt::Key_Period: return 110;
    case Qt::Key_Slash: return 111;
    default: return 0;
  }
}

uint64_t mouse_flags(const QMouseEvent* e) {
  uint64_t f = 0;
  if (e->buttons() & Qt::LeftButton) f |= kMkLButton;
  if (e->buttons() & Qt::RightButton) f |= kMkRButton;
  if (e->buttons() & Qt::MiddleButton) f |= kMkMButton;
  if (e->modifiers() & Qt::ShiftModifier) f |= kMkShift;
  if (e->modifiers() & Qt::ControlModifier) f |= kMkControl;
  return f;
}

}  // namespace

uint32_t virtual_key(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::KeypadModifier) {
    if (const uint32_t vk = keypad_key(key)) return vk;
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + static_cast<uint32_t>(key - Qt::Key_F1);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 65 + static_cast<uint32_t>(key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 48 + static_cast<uint32_t>(key - Qt::Key_0);
  for (const KeyCode& k : kKeys)
    if (k.key == key) return k.vk;
  return 0;
}

namespace {
// The modifiers of the input event the chain is offering: a key held when
// that event was made, not when it is handled (xdotool, or a busy IDE,
// has the modifier released by then).
const Qt::KeyboardModifiers* offered_modifiers = nullptr;
}  // namespace

bool key_held(uint32_t vk) {
  const Qt::KeyboardModifiers m = offered_modifiers ? *offered_modifiers : QGuiApplication::queryKeyboardModifiers();
  switch (vk) {
    case kVkShift: return (m & Qt::ShiftModifier) != 0;
    case kVkControl: return (m & Qt::ControlModifier) != 0;
    case kVkMenu: return (m & Qt::AltModifier) != 0;
    default: return false;
  }
}

std::vector<MsgRecord> records_of_event(QObject* target, const QEvent* event) {
  std::vector<MsgRecord> out;
  QWidget* window = qobject_cast<QWidget*>(target);
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto* k = static_cast<const QKeyEvent*>(event);
      const uint32_t vk = virtual_key(k->key(), k->modifiers());
      const bool alt = (k->modifiers() & Qt::AltModifier) != 0;
      const int64_t flags = 1 | (alt ? kKeyContextAlt : 0);
      if (vk != 0) {
        const bool sys = alt || vk == kVkF10;
        out.push_back({sys ? kWmSysKeyDown : kWmKeyDown, vk, flags, window});
      }
      const QString text = k->text();
      if (!text.isEmpty())
        out.push_back({alt ? kWmSysChar : kWmChar, text.at(0).unicode(), flags, window});
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto* m = static_cast<const QMouseEvent*>(event);
      const bool dbl = event->type() == QEvent::MouseButtonDblClick;
      uint32_t msg = 0;
      switch (m->button()) {
        case Qt::LeftButton: msg = dbl ? kWmLButtonDblClk : kWmLButtonDown; break;
        case Qt::RightButton: msg = dbl ? kWmRButtonDblClk : kWmRButtonDown; break;
        case Qt::MiddleButton: msg = dbl ? kWmMButtonDblClk : kWmMButtonDown; break;
        default: return out;
      }
      const QPoint p = m->position().toPoint();
      const int64_t lp = (static_cast<int64_t>(static_cast<uint16_t>(p.y())) << 16) | static_cast<uint16_t>(p.x());
      out.push_back({msg, mouse_flags(m), lp, window});
      break;
    }
    default:
      break;
  }
  return out;
}

// Sees every input event of the application. A key is offered once, at its
// shortcut-override step when there is one (so that hooks run before the
// accelerators) or else at its key press, and only for the widget with the
// focus; a button press is offered for the widget under the pointer only,
// not again while it propagates to the parents.
class PreTranslateChain::Filter : public QObject {
 public:
  explicit Filter(PreTranslateChain* chain) : chain_(chain) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    QWidget* w = qobject_cast<QWidget*>(watched);
    if (w == nullptr) return false;
    if (t == QEvent::ShortcutOverride || t == QEvent::KeyPress) {
      if (QApplication::focusWidget() && w != QApplication::focusWidget()) return false;
      const auto* k = static_cast<const QKeyEvent*>(event);
      const Stamp stamp{k->timestamp(), k->key(), static_cast<int>(k->modifiers())};
      // The same key again: the press after its override, or the override
      // delivered once more; offered once.
      if (key_ == stamp) {
        if (t == QEvent::KeyPress) key_ = Stamp{};
        else if (key_consumed_) event->accept();
        return t == QEvent::KeyPress && key_consumed_;
      }
      key_ = stamp;
      QKeyEvent press(QEvent::KeyPress, k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
      const bool consumed = offer(watched, &press);
      // A command that ran a dialog saw the keys typed in it: the press that
      // follows this override is still this key's, and already offered.
      key_ = stamp;
      key_consumed_ = consumed;
      if (t == QEvent::ShortcutOverride && key_consumed_) event->accept();
      return t == QEvent::KeyPress && key_consumed_;
    }
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
      const auto* m = static_cast<const QMouseEvent*>(event);
      const Stamp stamp{m->timestamp(), static_cast<int>(t), static_cast<int>(m->button())};
      if (mouse_ == stamp && mouse_widget_ && w->isAncestorOf(mouse_widget_)) return false;
      mouse_ = stamp;
      mouse_widget_ = w;
      return offer(watched, event);
    }
    return false;
  }

 private:
  struct Stamp {
    uint64_t time = ~uint64_t(0);
    int a = 0, b = 0;
    bool operator==(const Stamp&) const = default;
  };
  bool offer(QObject* watched, const QEvent* event) {
    const Qt::KeyboardModifiers mods = static_cast<const QInputEvent*>(event)->modifiers();
    const Qt::KeyboardModifiers* outer = offered_modifiers;
    offered_modifiers = &mods;
    struct Restore {
      const Qt::KeyboardModifiers* outer;
      ~Restore() { offered_modifiers = outer; }
    } restore{outer};
    for (const MsgRecord& r : records_of_event(watched, event))
      if (chain_->offer(r)) return true;
    return false;
  }
  PreTranslateChain* chain_;
  Stamp key_, mouse_;
  QPointer<QWidget> mouse_widget_;
  bool key_consumed_ = false;
};

PreTranslateChain::PreTranslateChain() : filter_(std::make_unique<Filter>(this)) {
  KZUI_ASSERT_UI_THREAD();
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(filter_.get());
}

PreTranslateChain::~PreTranslateChain() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(filter_.get());
}

int PreTranslateChain::add(PreTranslateHook hook) {
  hooks_.emplace_back(next_, std::move(hook));
  return next_++;
}

void PreTranslateChain::remove(int handle) {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [&](const auto& h) { return h.first == handle; }),
               hooks_.end());
}

bool PreTranslateChain::offer(const MsgRecord& record) {
  // A copy, so that a hook may add or remove hooks.
  const auto hooks = hooks_;
  for (const auto& h : hooks)
    if (h.second(record)) return true;
  return false;
}

}  // namespace kzui

