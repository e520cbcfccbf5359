// CYiiEd: chkview's window on one editor control. It is cmnmod's wrapper
// (one dispatch call per member of the control's table, by the member's
// id, properties as GetName and SetName) with chkview's way of making the
// control: the tool root's bin/editctl.so (or the module a test names) is
// registered first, then the control is made by its class id as a child.
#pragma once

#include <QRect>
#include <QWidget>

#include <string>

#include "editor/yiied.h"

namespace kzchkui {

class CYiiEd : public kzcmn::CYiiEd {
 public:
  // Registers module (an absolute native path) and makes the control as a
  // visible child of parent with the control id; false when the class
  // cannot be made.
  bool Create(const std::string& module, QWidget* parent, int id, const QRect& rect, kzui::ControlSite* site = nullptr) {
    if (!module.empty()) kzui::call_registration(module, false);
    return kzcmn::CYiiEd::Create(nullptr, nullptr, true, rect, parent, id, site);
  }
};

using kzcmn::blue_of;
using kzcmn::green_of;
using kzcmn::red_of;

}  // namespace kzchkui
