#include "vcl/control.h"

#include <algorithm>

#include <QWidget>

#include "appearance.h"
#include "form_widget.h"
#include "guard.h"
#include "label_size.h"
#include "vcl/vcl.h"

namespace {

// The classic frame around a form's client area.
constexpr int kFrameSide = 4;
constexpr int kCaptionHeight = 19;
constexpr int kFrameWidth = 2 * kFrameSide;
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
  if (auto* form = dynamic_cast<TForm*>(Owner())) {
    auto& controls = form->controls_;
    controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
  }
  QWidget* widget = widget_;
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
    vcl::FitLabelToText(widget_);
  }
}

bool TControl::Visible() const {
  if (widget_ == nullptr) return false;
  if (widget_->isWindow()) return widget_->isVisible();
  // A control is visible unless hidden itself, whether its window is shown
  // yet or not.
  return !(widget_->testAttribute(Qt::WA_WState_Hidden) && widget_->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

void TControl::SetVisible(bool visible) {
  if (widget_ != nullptr) widget_->setVisible(visible);
}

bool TControl::Enabled() const { return widget_ != nullptr && !widget_->testAttribute(Qt::WA_ForceDisabled); }

void TControl::SetEnabled(bool enabled) {
  if (widget_ != nullptr) widget_->setEnabled(enabled);
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  if (widget_ == nullptr) return;
  widget_->setFont(vcl::ToQFont(font_));
  vcl::ApplyTextColor(widget_, font_.Color);
  vcl::FitLabelToText(widget_);
}

void TControl::SetColor(TColor color) {
  color_ = color;
  if (widget_ != nullptr) vcl::ApplyFaceColor(widget_, color_);
}

void TControl::Repaint() {
  if (widget_ != nullptr) widget_->repaint();
}

void TControl::Dispatch(const TNotifyEvent& Handler) {
  if (!Handler) return;
  vcl::RunGuarded([&] { Handler(this); });
}
