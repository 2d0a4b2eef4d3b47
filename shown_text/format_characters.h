// Unicode's format characters (general category Cf): invisible, yet they
// join, hide or reorder what is around them, so that two names can look
// alike. No Qt here.
#pragma once

bool IsFormatCharacter(long point);
