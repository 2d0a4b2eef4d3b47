// What an assistive tool is told of a one-line field (an edit, a combo
// box's text): Qt 6.4's own answers give each character a text-attribute
// run that ends where it starts, and Orca, joining the runs, reads the
// field's text one character short ("960" for "9600"). Here the whole text
// is one run; the rest is what Qt says of a line edit.
#pragma once

class QAccessibleInterface;
class QObject;

namespace vcl {

// The interface of a QLineEdit, or nullptr for anything else.
QAccessibleInterface* LineEditInterface(QObject* object);

}  // namespace vcl
