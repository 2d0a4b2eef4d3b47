// The widget behind a TComboBox: a QComboBox that keeps what the library
// needs to tell the operator's changes, and those from outside the program
// (an assistive tool), from its own.
#pragma once

#include <QComboBox>

namespace vcl {

class ComboWidget : public QComboBox {
 public:
  int from_code = 0;     // the library is changing the box
  bool opening = false;  // the list is being opened: its selection follows the box
  bool typed = false;    // the text changed by a key: textChanged follows textEdited
  bool pending = false;  // a change from outside, to report once the loop is back

  void showPopup() override {
    opening = true;
    QComboBox::showPopup();
    opening = false;
  }
};

}  // namespace vcl
