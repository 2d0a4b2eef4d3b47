// Acting as the operator on the real widgets of a form: mouse clicks and
// key strokes go through QTest to the widgets, as the window system would
// deliver them, so that only what an operator could do happens.
//
//   ShowForm            show a form, wait until it is exposed and active
//   Click               a mouse click in the middle of a button or check box
//   PickComboItem       open a combo box's list and click one of its items
//   TypeIntoCombo       type into a combo box's text field, a key at a time
//   ClickRadioItem      click the radio button of an item of a group
//   PressRadioKey       a key (arrow, space) on the focused button of a group
//   ClearEdit           select all and delete, as keys
//   TypeIntoEdit        type UTF-8 text at the edit's cursor, a key at a time
//   PasteIntoEdit       replace an edit's text by pasting UTF-8 text (Ctrl+A,
//                       Ctrl+V), which may hold what no key types (a NUL)
//   PressKey            one key on a control that has the focus
//   EditText            what an edit shows, as UTF-8 (even text that code
//                       page 1252 cannot carry)
//
//   MessageCatcher      while alive, records what Application shows instead
//                       of opening a message box
#pragma once

#include <Qt>
#include <string>
#include <vector>

#include "vcl/testing.h"
#include "vcl/vcl.h"

namespace as_operator {

void ShowForm(TForm* form);
void Click(TControl* control);
void PickComboItem(TComboBox* combo, int index);
void TypeIntoCombo(TComboBox* combo, const std::string& utf8);
void ClickRadioItem(TRadioGroup* group, int index);
// Focuses the selected button of the group (the first when none is) and
// presses the key there.
void PressRadioKey(TRadioGroup* group, Qt::Key key);
void ClearEdit(TEdit* edit);
void TypeIntoEdit(TEdit* edit, const std::string& utf8);
void PasteIntoEdit(TEdit* edit, const std::string& utf8);
void PressKey(TControl* control, Qt::Key key);
std::string EditText(const TEdit* edit);

}  // namespace as_operator

class MessageCatcher {
 public:
  MessageCatcher();
  ~MessageCatcher();  // the message box is back
  MessageCatcher(const MessageCatcher&) = delete;
  MessageCatcher& operator=(const MessageCatcher&) = delete;

  const std::vector<std::string>& Messages() const { return messages_; }  // UTF-8

 private:
  std::vector<std::string> messages_;
};
