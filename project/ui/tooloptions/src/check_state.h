// A three-state check box as a record byte: 0 off, 1 on, 2 the targets
// differ; an opposite box shows the inverse of its item.
#pragma once
#include <QCheckBox>

namespace kztolopt {

inline int check_state_of(const QCheckBox* b) {
  return b->checkState() == Qt::PartiallyChecked ? 2 : b->isChecked() ? 1 : 0;
}

inline void show_check_state(QCheckBox* b, int v) {
  b->setCheckState(v == 1 ? Qt::Checked : v == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
}

inline int opposite_state(int v) { return v == 0 ? 1 : v == 1 ? 0 : 2; }

}  // namespace kztolopt
