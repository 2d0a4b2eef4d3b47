/*
 * Wraps one Qt widget as a control and keeps its own copies of font, colour, hint, visibility and
 * enabled state, so these outlive the widget. Either side may go first: Qt may delete the widget
 * with its parent, after which the methods do nothing or give zero or false, or the control
 * deletes it. Sizes of windows include a fixed classic frame that Qt does not count. Events reach
 * the program's handlers through Dispatch.
 */
#include "vcl/control.h"

#include <algorithm>

#include <QTextDocument>
#include <QWidget>

#include "appearance.h"
#include "cp1252.h"
#include "guard.h"
#include "handler_hold.h"
#include "vcl/form.h"

namespace {

// The classic frame around a form's client area.
constexpr int kFrameSide = 4;
constexpr int kCaptionHeight = 19;
constexpr int kFrameWidth = 2 * kFrameSide;
// 2 * 4 + 19 = 27: a window set to 400 by 300 gets a client area of 392 by 273, and Width and
// Height add the same amounts back.
constexpr int kFrameHeight = 2 * kFrameSide + kCaptionHeight;

}  // namespace

TControl::TControl(TComponent* Owner, QWidget* widget) : TComponent(Owner), widget_(widget) {
  // Qt deletes a child with its parent; the control must then not touch it.
  QObject::connect(widget_, &QObject::destroyed, [this] { widget_ = nullptr; });
  widget_->setFont(vcl::ToQFont(font_));
  vcl::ApplyTextColor(widget_, font_.Color);
  if (auto* form = dynamic_cast<TForm*>(Owner)) form->AddControl(this);
}

TControl::~TControl() {
  // The cast gives null once the owner is down to its TComponent destructor, so the list of a form
  // that is already gone is not touched.
  if (auto* form = dynamic_cast<TForm*>(Owner())) {
    auto& controls = form->controls_;
    controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
  }
  QWidget* widget = widget_;
  // Cleared before the delete, so that whatever runs while the widget goes down finds no widget.
  widget_ = nullptr;
  delete widget;
}

int TControl::Left() const { return widget_ != nullptr ? widget_->x() : 0; }

int TControl::Top() const { return widget_ != nullptr ? widget_->y() : 0; }

int TControl::Width() const {
  if (widget_ == nullptr) return 0;
  return widget_->width() + (widget_->isWindow() ? kFrameWidth : 0);
}

int TControl::Height() const {
  if (widget_ == nullptr) return 0;
  return widget_->height() + (widget_->isWindow() ? kFrameHeight : 0);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (widget_ == nullptr) return;
  if (widget_->isWindow()) {
    // A window's position is that of its frame; its size, the client area's.
    widget_->move(left, top);
    widget_->resize(std::max(0, width - kFrameWidth), std::max(0, height - kFrameHeight));
  } else {
    widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
    AdjustSize();
  }
}

bool TControl::Visible() const {
  if (widget_ == nullptr) return false;
  // Qt calls a child invisible while its window is hidden, so a child answers with the flag it was
  // given.
  return widget_->isWindow() ? widget_->isVisible() : visible_;
}

void TControl::SetVisible(bool visible) {
  visible_ = visible;
  if (widget_ != nullptr) widget_->setVisible(visible);
}

bool TControl::Enabled() const { return widget_ != nullptr && enabled_; }

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (widget_ != nullptr) widget_->setEnabled(enabled);
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  if (widget_ == nullptr) return;
  widget_->setFont(vcl::ToQFont(font_));
  vcl::ApplyTextColor(widget_, font_.Color);
  AdjustSize();
}

void TControl::SetColor(TColor color) {
  color_ = color;
  if (widget_ != nullptr) ColorChanged();
}

void TControl::ColorChanged() { vcl::ApplyBackgroundColor(widget_, color_); }

std::vector<QWidget*> TControl::FocusWidgets() const {
  if (widget_ == nullptr || widget_->focusPolicy() == Qt::NoFocus) return {};
  return {widget_};
}

void TControl::Repaint() {
  if (widget_ != nullptr) widget_->repaint();
}

void TControl::SetHint(const AnsiString& hint) {
  hint_ = hint;
  if (widget_ == nullptr) return;
  // Qt draws a tooltip that looks like markup as markup.
  const QString text = vcl::ToQString(hint);
  widget_->setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text);
  widget_->setAccessibleDescription(text);
}

void TControl::Dispatch(const TNotifyEvent& Handler) {
  if (!Handler) return;
  if (vcl::HandlersHeld()) {
    // The handler is captured by value and comes back through Dispatch, so the hold is checked
    // again when its turn comes.
    vcl::DispatchLater(Widget(), [this, Handler] { Dispatch(Handler); });
    return;
  }
  vcl::RunGuarded([&] { Handler(this); });
}
