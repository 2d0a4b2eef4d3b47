// For tests only: the Qt widgets behind the controls, to act as the operator
// and to look at what is drawn. Only tests have this folder (and Qt) on
// their include path.
#pragma once

#include <QWidget>

#include "../../src/widget_access.h"

inline QWidget* WidgetOf(const TControl* control) { return vcl::WidgetAccess::Of(control); }
inline QWidget* ItemWidgetOf(const TRadioGroup* group, int index) { return vcl::WidgetAccess::ItemOf(group, index); }
