// Fonts and colours of the library as Qt's.
#pragma once

#include <QFont>

#include "vcl/graphics.h"

class QWidget;

namespace vcl {

// The named face when the machine has it, else the metric-compatible
// "Liberation Sans"; a negative height is the character height in pixels.
QFont ToQFont(const TFont& font);

// 0x00BBGGRR, or a system colour of the classic scheme that the library
// knows.
bool IsKnownColor(TColor color);

// The text colour of the widget in its active and inactive states; a
// disabled control keeps the style's greyed text.
void ApplyTextColor(QWidget* widget, TColor color);

// The face of a control: its background (a button, a label, a frame), or
// the field that the operator types into (an edit).
void ApplyBackgroundColor(QWidget* widget, TColor color);
void ApplyFieldColor(QWidget* widget, TColor color);

}  // namespace vcl
