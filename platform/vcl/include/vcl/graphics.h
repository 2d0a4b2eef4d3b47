// Colours and fonts, as form descriptions give them.
#pragma once

#include "vcl/ansi_string.h"

using TColor = unsigned int;  // 0x00BBGGRR, or a system colour
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clWindow = 0x80000005;
constexpr TColor clBtnFace = 0x8000000F;

struct TFont {
  AnsiString Name = "MS Sans Serif";
  int Height = -11;  // negative: character height in pixels
  TColor Color = clBlack;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;  // Style
};
