// A label takes the size of its caption, as a label of the VCL does.
#pragma once

class QWidget;

namespace vcl {

// Nothing for a widget that is not a label.
void FitLabelToText(QWidget* widget);

}  // namespace vcl
