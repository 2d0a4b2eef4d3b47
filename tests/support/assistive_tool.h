// Acting as an assistive tool (a screen reader) does, in the program's own
// process: through the accessible interfaces that Qt gives the widgets (the
// ones the accessibility bus serves), never through a mouse or a key.
//
//   DoAction          an action by its name ("Press", "Toggle") on a widget,
//                     and the events it leads to handled
//   ToggleItem        "Toggle" on an item of a group's buttons or a combo
//                     box's list, as a screen reader chooses one
//   SetTextContents   replace an edit's text (or a combo box's) whole
//   Name, Role        what the tool is told of a widget
#pragma once

#include <QAccessible>
#include <QString>
#include <string>

#include "vcl/testing.h"
#include "vcl/vcl.h"

namespace as_assistive_tool {

void DoAction(QWidget* widget, const QString& action);
void ToggleRadioItem(TRadioGroup* group, int index);
void ToggleListItem(TComboBox* combo, int index);
void SetTextContents(QWidget* widget, const std::string& utf8);
void SetComboText(TComboBox* combo, const std::string& utf8);
std::string Name(QWidget* widget);
QAccessible::Role Role(QWidget* widget);

}  // namespace as_assistive_tool
