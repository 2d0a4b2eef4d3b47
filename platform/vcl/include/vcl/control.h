// A control: one widget of the form's window, absolutely placed. What a
// kind of control does differently (its size, its face, its focus, its
// text) it says by overriding the hooks below.
#pragma once

#include <vector>

#include "vcl/ansi_string.h"
#include "vcl/component.h"
#include "vcl/graphics.h"
#include "vcl/object.h"

class QWidget;
namespace vcl {
struct WidgetAccess;  // the library's own way to a control's widget
}

class TForm;

class TControl : public TComponent {
 public:
  ~TControl() override;

  // The kind's name, as a form description spells it ("TEdit"); a form
  // class is a "TForm".
  virtual const char* Kind() const = 0;
  // What the control shows as its text: its caption or its text.
  virtual AnsiString GetText() const = 0;

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int left, int top, int width, int height);

  bool Visible() const;
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const;
  void SetEnabled(bool enabled);

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  TColor Color() const { return color_; }
  void SetColor(TColor color);

  // -1 for a control that takes no part in the tab order (a label).
  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int order) { tab_order_ = order; }

  // Paints the control now, without dispatching any event.
  void Repaint();

  // The tooltip, which a screen reader reads as the control's description;
  // empty for none. Shown as plain text, whatever it looks like.
  AnsiString Hint() const { return hint_; }
  void SetHint(const AnsiString& hint);

 protected:
  TControl(TComponent* Owner, QWidget* widget);
  // The widget behind the control (tests reach it through vcl/testing.h).
  QWidget* Widget() const { return widget_; }
  // Runs Handler(this) inside the guard; nothing when no handler is bound.
  void Dispatch(const TNotifyEvent& Handler);

  // After a change of place, size, font or text: a kind whose size follows
  // its content takes it here. Nothing by default.
  virtual void AdjustSize() {}
  // After SetColor: paints the face, by default the widget's background.
  virtual void ColorChanged();
  // The widgets that take the focus for the control, in the order Tab
  // visits them: by default its own widget, when it takes the focus.
  virtual std::vector<QWidget*> FocusWidgets() const;

 private:
  friend struct vcl::WidgetAccess;
  QWidget* widget_;
  TFont font_;
  TColor color_ = clBtnFace;
  int tab_order_ = -1;
  AnsiString hint_;
  // The control's own, whether its window shows or not (a form's own
  // visibility is its window's).
  bool visible_ = true;
  bool enabled_ = true;
};
