// Key and mouse input as message records with the suite's virtual-key codes,
// and the pre-translation chain that sees every key and button press of the
// UI thread before the widget it is meant for.
#pragma once

#include <Qt>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QObject;
class QWidget;

namespace kzui {

// Message numbers of the records.
inline constexpr uint32_t kWmKeyDown = 0x0100;
inline constexpr uint32_t kWmKeyUp = 0x0101;
inline constexpr uint32_t kWmChar = 0x0102;
inline constexpr uint32_t kWmSysKeyDown = 0x0104;
inline constexpr uint32_t kWmSysKeyUp = 0x0105;
inline constexpr uint32_t kWmSysChar = 0x0106;
inline constexpr uint32_t kWmLButtonDown = 0x0201;
inline constexpr uint32_t kWmLButtonDblClk = 0x0203;
inline constexpr uint32_t kWmRButtonDown = 0x0204;
inline constexpr uint32_t kWmRButtonDblClk = 0x0206;
inline constexpr uint32_t kWmMButtonDown = 0x0207;
inline constexpr uint32_t kWmMButtonDblClk = 0x0209;

// Virtual-key codes used by callers.
inline constexpr uint32_t kVkBack = 8, kVkTab = 9, kVkReturn = 13, kVkShift = 16, kVkControl = 17,
                          kVkMenu = 18, kVkEscape = 27, kVkSpace = 32, kVkInsert = 45, kVkDelete = 46,
                          kVkF1 = 112, kVkF10 = 121, kVkF24 = 135;

// Button and modifier flags of a mouse record's wparam.
inline constexpr uint32_t kMkLButton = 0x01, kMkRButton = 0x02, kMkShift = 0x04, kMkControl = 0x08,
                          kMkMButton = 0x10;

// Bits of a key record's lparam: repeat count in bits 0-15, bit 29 while Alt
// is held.
inline constexpr int64_t kKeyContextAlt = int64_t(1) << 29;

struct MsgRecord {
  uint32_t message = 0;
  uint64_t wparam = 0;  // virtual key, character (UTF-16 unit) or MK_ flags
  int64_t lparam = 0;   // key flags, or client x in bits 0-15 and y in 16-31
  QWidget* window = nullptr;  // the widget the input is meant for
};

// The virtual-key code of a Qt key: F1-F24 112-135, letters 65-90, digits
// 48-57, Escape 27, Return 13, Insert 45, ...; 0 for keys without one.
uint32_t virtual_key(int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// True while the modifier key vk (kVkShift, kVkControl, kVkMenu) is held.
bool key_held(uint32_t vk);

// The records of one input event: a key press gives a key-down record (a
// system key down when Alt is held or the key is F10) followed, when the key
// produces text, by a character record; a button press or double click gives
// one button record. Other events give none.
std::vector<MsgRecord> records_of_event(QObject* target, const QEvent* event);

// A hook sees a record and returns true to consume it.
using PreTranslateHook = std::function<bool(const MsgRecord&)>;

// The pre-translation chain of the application: hooks in the order added,
// the first that returns true consumes the input (its event is not
// delivered). Install once on the UI thread; the chain removes itself when
// the object goes away.
class PreTranslateChain {
 public:
  PreTranslateChain();
  ~PreTranslateChain();
  PreTranslateChain(const PreTranslateChain&) = delete;
  PreTranslateChain& operator=(const PreTranslateChain&) = delete;

  // Returns a handle for remove().
  int add(PreTranslateHook hook);
  void remove(int handle);
  // Offers a record to the hooks; true when one consumed it.
  bool offer(const MsgRecord& record);

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
  std::vector<std::pair<int, PreTranslateHook>> hooks_;
  int next_ = 1;
};

}  // namespace kzui
