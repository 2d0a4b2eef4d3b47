// The widget behind a control, for the library's own code and, through
// vcl/testing.h, for tests; the system's code has neither on its path.
#pragma once

#include "vcl/vcl.h"

namespace vcl {

struct WidgetAccess {
  static QWidget* Of(const TControl* control) { return control != nullptr ? control->Widget() : nullptr; }
  // The radio button of an item; nullptr when none.
  static QWidget* ItemOf(const TRadioGroup* group, int index) { return group->ItemWidget(index); }
};

}  // namespace vcl
