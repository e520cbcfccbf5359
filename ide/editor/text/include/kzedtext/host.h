// What the editor's text core asks of the control around it, in place of
// window messages: message boxes, the wait cursor, repaint, the Change
// event, notices to the tag-list dialog and caret requests. RecordingHost
// keeps every request for tests and test aids.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kzedtext {

enum class MessageIcon { kStop, kQuestion, kExclamation, kInformation };

// Codes of the tag-list notices: a mark entry was made, removed, or all
// entries were removed.
enum : int { kTagAdded = 1, kTagRemoved = 2, kTagsCleared = 3 };

class EditorHost {
 public:
  virtual ~EditorHost() = default;
  // A message box with a text of the editor's table (code page 932).
  virtual void ShowMessage(int id, const std::string& text, MessageIcon icon) = 0;
  virtual void SetWaitCursor(bool on) = 0;
  // The control's window needs repainting.
  virtual void Invalidate() = 0;
  // The Change event: the text was edited.
  virtual void Change() = 0;
  virtual void TagListNotice(int code, uint32_t line) = 0;
  // The caret (the selection end) is to be shown and scrolled into view;
  // focus asks the control to take the focus as well.
  virtual void CaretRequest(uint32_t position, bool focus) = 0;
};

class RecordingHost : public EditorHost {
 public:
  enum class Kind { kMessage, kWaitCursor, kInvalidate, kChange, kTagNotice, kCaret };
  struct Event {
    Kind kind;
    int id = 0;  // message id, tag notice code, wait cursor on (1) or off (0)
    std::string text;
    MessageIcon icon = MessageIcon::kInformation;
    uint32_t value = 0;  // tag notice line, caret position
  };

  // Keeps the events; on_event (when set) sees each as it arrives.
  std::vector<Event> events;
  std::function<void(const Event&)> on_event;
  bool keep = true;

  void ShowMessage(int id, const std::string& text, MessageIcon icon) override {
    add({Kind::kMessage, id, text, icon, 0});
  }
  void SetWaitCursor(bool on) override { add({Kind::kWaitCursor, on ? 1 : 0, {}, {}, 0}); }
  void Invalidate() override { ++invalidates; }
  void Change() override { ++changes; }
  void TagListNotice(int code, uint32_t line) override { add({Kind::kTagNotice, code, {}, {}, line}); }
  void CaretRequest(uint32_t position, bool focus) override {
    add({Kind::kCaret, focus ? 1 : 0, {}, {}, position});
  }

  // Message events only.
  std::vector<Event> messages() const {
    std::vector<Event> m;
    for (const Event& e : events)
      if (e.kind == Kind::kMessage) m.push_back(e);
    return m;
  }
  void clear() {
    events.clear();
    invalidates = changes = 0;
  }

  uint64_t invalidates = 0;  // counted, not kept: they come with every edit
  uint64_t changes = 0;

 private:
  void add(Event e) {
    if (on_event) on_event(e);
    if (keep) events.push_back(std::move(e));
  }
};

}  // namespace kzedtext
