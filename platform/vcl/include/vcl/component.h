// A component owns the components created with it as owner and destroys them
// with itself.
#pragma once

#include <vector>

#include "vcl/ansi_string.h"
#include "vcl/object.h"

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* Owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& name) { name_ = name; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }

 protected:
  // Destroys the owned components, latest first; each one's destructor
  // takes it out of the list.
  void DestroyComponents();

 private:
  void Remove(TComponent* child);
  TComponent* owner_;
  AnsiString name_;
  std::vector<TComponent*> components_;
};
