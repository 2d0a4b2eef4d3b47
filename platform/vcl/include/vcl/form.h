// The top-level window. Its Width and Height are the outer size; the client
// area is that less a classic frame (4 px each side, 19 px of caption).
#pragma once

#include <vector>

#include "vcl/control.h"
#include "vcl/published.h"

class TForm : public TControl {
 public:
  explicit TForm(TComponent* Owner);
  static const char* KindName() { return "TForm"; }
  const char* Kind() const override { return KindName(); }
  AnsiString GetText() const override { return Caption(); }
  ~TForm() override;

  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);
  int ClientWidth() const;
  int ClientHeight() const;

  // Loads the description stored as the resource named after the class, in
  // capitals, creating the controls (owned by the form) and setting the
  // published references and events, then calls Loaded. Throws Exception
  // naming the line and the fault when the description cannot be loaded.
  void LoadDescription(const TPublished& published);

  // The controls in creation order.
  const std::vector<TControl*>& Controls() const { return controls_; }
  TControl* FindControl(const AnsiString& name) const;

  // Says Text to the operator's screen reader, focus and window unchanged;
  // the same text said again is said again.
  void Announce(const AnsiString& Text);

 protected:
  // Called once the description is loaded, before the window shows: the
  // form's own first settings, with every reference set. Raises no event.
  virtual void Loaded() {}

 private:
  friend class TControl;  // a control joins controls_ when made, leaves it when destroyed
  void AddControl(TControl* control);
  std::vector<TControl*> controls_;
};
