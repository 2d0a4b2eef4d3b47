// A replug does not end the session: the exchange that follows reopens
// the port when the same adapter is back behind it.
#pragma once

#include "win32/win32.h"

class TTestRS232;

// "OK" has opened port with these settings.
void RememberOpenedPort(const char* port, const DCB& dcb);

// Before an exchange. When the held port's device is gone: if the same
// adapter is back, Port_com becomes a fresh handle on it with the settings
// of the last "OK" (the dead one closed) and the indicator is checked;
// else the indicator is unchecked and Port_com stays the dead handle, so
// that the exchange fails on it with its usual message, and a later click,
// once the adapter is back, tries again.
void ReopenIfReplugged(TTestRS232& form);
