// The window's list of ports, told what is behind each one.
#pragma once

#include "port_map/served_wait.h"
#include "vcl/vcl.h"

// Resolves the ports (an adapter plugged in may take a free one) and puts
// on each COMn of the list where it leads and what is there. At the
// window's start and at each "OK", serving wait while another run of ours
// resolves; given up meanwhile, the list is left as it is.
void ResolvePortList(TComboBox& list, ServedWait& wait);
