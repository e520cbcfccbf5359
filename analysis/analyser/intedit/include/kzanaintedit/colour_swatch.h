// CColorSwatchButton: a push button whose whole face, border included, is
// one colour; focus, pressed and disabled states look the same.
#pragma once

#include <QPushButton>

#include <cstdint>

namespace kzanaintedit {

class CColorSwatchButton : public QPushButton {
 public:
  explicit CColorSwatchButton(QWidget* parent = nullptr) : QPushButton(parent) { setMinimumSize(40, 20); }
  // 0x00BBGGRR; 0 (black) after construction. The owner sets it and
  // repaints the button.
  uint32_t color = 0;
  void SetColor(uint32_t c) {
    color = c;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kzanaintedit
