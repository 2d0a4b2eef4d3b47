// What the operator is told when an exchange fails.
#pragma once

#include "vcl/vcl.h"
#include "win32/win32.h"

// The read ended on an error (the device went away), not on its time-out.
// The messages of an exchange name the device that port was opened on.
AnsiString ReceptionFailureMessage(const char* port, HANDLE opened, DWORD error);

// The send box holds a character that code page 1252 cannot carry.
AnsiString UnsendableCharacterMessage(const EEncodingError& error);
// The send box holds a NUL, at this character (from 1).
AnsiString NulCharacterMessage(int position);
// The send box holds more than a frame can take.
AnsiString TextTooLongMessage(int length, int limit);
// "Envoi" after a settings change that "OK" has not applied yet.
AnsiString SettingsNotAppliedMessage();
// The write failed, or handed over only part of the frame.
AnsiString SendFailureMessage(const char* port, HANDLE opened, DWORD error);
AnsiString SendCutShortMessage(const char* port, HANDLE opened, DWORD written, DWORD length, DWORD bound_ms);
