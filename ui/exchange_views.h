// What the window shows of the line besides the exchange views, which
// TTestRS232::ShowView shows and hides.
#pragma once

#include "line/line_session.h"
#include "vcl/vcl.h"

// The indicator after the check for a replug before an exchange: checked
// again once the port is reopened, unchecked while the adapter is away.
void ShowReplug(TCheckBox& Init_faite, Replug replug);
