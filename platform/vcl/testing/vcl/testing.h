// For tests only: the Qt widgets behind the controls, to act as the operator
// and to look at what is drawn, and the messages caught instead of shown. Only tests have this folder (and Qt) on
// their include path.
#pragma once

#include <QWidget>

#include <utility>

#include "../../src/message_sink.h"
#include "../../src/widget_access.h"

inline QWidget* WidgetOf(const TControl* control) { return vcl::WidgetAccess::Of(control); }
inline QWidget* ItemWidgetOf(const TRadioGroup* group, int index) { return vcl::WidgetAccess::ItemOf(group, index); }

// Application->ShowMessage hands each message to sink instead of opening
// its box; an empty sink restores the box.
inline void SetMessageSink(vcl::MessageSink sink) { vcl::TheMessageSink() = std::move(sink); }
