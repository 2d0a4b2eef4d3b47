// What the window says to a screen reader at the end of "OK", of a send and
// of a reception: the result the window shows, in words that are heard
// without moving to it. Failures that a message box tells are not here: the
// box is read in full.
#pragma once

#include "line/line_settings.h"
#include "vcl/vcl.h"
#include "win32/win32.h"

// The port open, with the settings the block applied; flow is the
// flow-control choice (nullptr: none chosen, the block's own left as it was).
AnsiString PortOpenedWords(const char* port, const DCB& dcb, const FlowControl* flow);

// The frame that left: the text and its characters, then the CR.
AnsiString FrameSentWords(const AnsiString& text);

// The text shown in the receive view and the count of bytes read; at 0, the
// text is the time-out text. A frame that begins with a zero byte shows
// nothing: that is said.
AnsiString FrameReceivedWords(const AnsiString& shown, DWORD count);

// A setting changed after "OK": the port is to be opened again before an
// exchange.
AnsiString InitialisationWithdrawnWords();
