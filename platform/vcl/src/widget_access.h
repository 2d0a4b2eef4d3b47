// The widget behind a control, for the library's own code and, through
// vcl/testing.h, for tests; the system's code has neither on its path.
#pragma once

#include <vector>

#include "vcl/control.h"
#include "vcl/radio_group.h"

namespace vcl {

struct WidgetAccess {
  static QWidget* Of(const TControl* control) { return control != nullptr ? control->Widget() : nullptr; }
  // The radio button of an item; nullptr when none.
  static QWidget* ItemOf(const TRadioGroup* group, int index) { return group->ItemWidget(index); }
  // The widgets that take the focus for a control, in the order Tab visits
  // them.
  static std::vector<QWidget*> FocusOf(const TControl* control) { return control->FocusWidgets(); }
};

}  // namespace vcl
