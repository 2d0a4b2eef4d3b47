// The crossing between AnsiString and Qt's Unicode, for the library's own
// code: Qt never sees raw bytes and the system never sees a QString. The
// UTF-8 forms are AnsiString's own (FromUtf8, FromUtf8Lossy, ToUtf8).
#pragma once

#include <QString>

#include "vcl/ansi_string.h"

namespace vcl {

QString ToQString(const AnsiString& text);

// Throws EEncodingError for a character that code page 1252 cannot carry.
AnsiString FromQString(const QString& text);

}  // namespace vcl
