// The crossing between AnsiString and Qt's Unicode: the layer's own, so that
// Qt never sees raw bytes and the system never sees a QString.
#pragma once

#include <QString>

#include "vcl/vcl.h"

namespace vcl {

QString ToQString(const AnsiString& text);

// Throws EEncodingError for a character that code page 1252 cannot carry.
AnsiString FromQString(const QString& text);

}  // namespace vcl
