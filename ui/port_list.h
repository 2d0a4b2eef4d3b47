// The window's list of ports, told what is behind each one.
#pragma once

#include "vcl/vcl.h"

// Resolves the ports (an adapter plugged in may take a free one) and puts
// on each COMn of the list where it leads and what is there. At the
// window's start and at each "OK".
void ResolvePortList(TComboBox& list);
