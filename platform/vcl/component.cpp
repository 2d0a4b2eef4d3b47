/*
 * Keeps the ownership tree of components, the item lists that tell of their changes, and the
 * lookup of published fields and methods by name.
 */
#include <algorithm>

#include "platform/vcl/vcl.h"

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
  // The owner deletes what it holds, so an owned component must come from new.
  if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  // Latest first: each one's destructor takes it out of the list.
  while (!components_.empty()) delete components_.back();
  if (owner_ != nullptr) owner_->Remove(this);
}

void TComponent::Remove(TComponent* child) {
  components_.erase(std::remove(components_.begin(), components_.end(), child), components_.end());
}

void TStrings::Add(const AnsiString& item) {
  items_.push_back(item);
  // Called after the change, so a listener sees the new items; none need be set.
  if (Changed) Changed();
}

void TStrings::Clear() {
  items_.clear();
  if (Changed) Changed();
}

const TPublished::FieldEntry* TPublished::FindField(const std::string& name) const {
  for (const FieldEntry& entry : fields_)
    if (entry.name == name) return &entry;
  // Callers must expect null for an unknown name.
  return nullptr;
}

const TPublished::MethodEntry* TPublished::FindMethod(const std::string& name) const {
  for (const MethodEntry& entry : methods_)
    if (entry.name == name) return &entry;
  return nullptr;
}
