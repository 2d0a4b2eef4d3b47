/*
 * Translates TColor and TFont values into Qt colours, palettes and fonts for the library's
 * widgets. Every colour goes through ToQColor, whose invalid result makes the Apply functions
 * leave the widget untouched. Each of them edits a copy of the widget's current palette and sets
 * it back, so roles set by an earlier call survive.
 */
#include "appearance.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

#include "cp1252.h"

namespace vcl {
namespace {

constexpr TColor kSystemColor = 0x80000000;

struct SystemColor {
  unsigned index;
  QRgb rgb;
};
// The system colours a form description can name, in the classic scheme.
constexpr SystemColor kSystemColors[] = {
    {5, qRgb(255, 255, 255)},   // window background (clWindow)
    {8, qRgb(0, 0, 0)},         // window text
    {15, qRgb(240, 240, 240)},  // button face (clBtnFace)
    {18, qRgb(0, 0, 0)},        // button text
};

// Leaves the Disabled group alone, so a disabled widget still shows its greyed text.
void SetActiveColor(QPalette& palette, QPalette::ColorRole role, const QColor& color) {
  palette.setColor(QPalette::Active, role, color);
  palette.setColor(QPalette::Inactive, role, color);
}

// 0x00BBGGRR as is, a system colour from the classic scheme; an invalid
// QColor for a system colour the library does not know.
QColor ToQColor(TColor color) {
  if ((color & kSystemColor) != 0) {
    // With the high bit masked off, clBtnFace (0x8000000F) gives index 15, hence 240, 240, 240.
    for (const SystemColor& entry : kSystemColors)
      if ((color & ~kSystemColor) == entry.index) return QColor(entry.rgb);
    return QColor();
  }
  if (color > 0xFFFFFF) return QColor();
  // Red is the lowest byte: clRed, 0x0000FF, becomes (255, 0, 0).
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

}  // namespace

bool IsKnownColor(TColor color) { return ToQColor(color).isValid(); }

QFont ToQFont(const TFont& font) {
  QFont out;
  out.setFamilies({ToQString(font.Name), QStringLiteral("Liberation Sans")});
  out.setStyleHint(QFont::SansSerif);
  // Qt accepts only pixel sizes above zero, so -11 becomes 11 and 0 keeps the default size.
  if (font.Height != 0) out.setPixelSize(font.Height < 0 ? -font.Height : font.Height);
  out.setBold(font.Bold);
  out.setItalic(font.Italic);
  out.setUnderline(font.Underline);
  out.setStrikeOut(font.StrikeOut);
  return out;
}

void ApplyTextColor(QWidget* widget, TColor color) {
  const QColor qcolor = ToQColor(color);
  if (!qcolor.isValid()) return;
  QPalette palette = widget->palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    SetActiveColor(palette, role, qcolor);
  widget->setPalette(palette);
}

void ApplyBackgroundColor(QWidget* widget, TColor color) {
  const QColor qcolor = ToQColor(color);
  if (!qcolor.isValid()) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, qcolor);
  palette.setColor(QPalette::Button, qcolor);
  widget->setPalette(palette);
}

void ApplyFieldColor(QWidget* widget, TColor color) {
  const QColor qcolor = ToQColor(color);
  if (!qcolor.isValid()) return;
  QPalette palette = widget->palette();
  // Base is the role that text fields fill their background with; Window would colour only the
  // surroundings.
  palette.setColor(QPalette::Base, qcolor);
  widget->setPalette(palette);
}

}  // namespace vcl
