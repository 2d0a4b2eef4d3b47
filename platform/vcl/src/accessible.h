// What an assistive tool (a screen reader, through the accessibility bus)
// is told of the library's windows and controls, beyond what Qt tells of
// its widgets: a form is a frame named by its caption, and a combo box is
// named by its accessible name when it has one (Qt names it by its text).
#pragma once

class QObject;
class QWidget;
class TControl;

namespace vcl {

// Idempotent; needs the Qt application.
void InstallAccessibleInterfaces();

// `named` is named by what `by` shows (its GetText: a label's or a group's
// caption, a button's, an edit's or a combo box's text; `named` itself for
// its own text); a label becomes its buddy, which ties the two for an assistive tool
// (labelled-by and label-for). Nothing visible changes.
void NameAfter(QWidget* named, const TControl* by);

// The focus came to `control` a moment ago: a screen reader is saying it.
bool FocusJustTold(const QObject* control);

// `widget` only holds others (a group box's buttons): a screen reader is
// told nothing of it, and passes to what it holds.
void MarkLayoutOnly(QWidget* widget);

}  // namespace vcl
