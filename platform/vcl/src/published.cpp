/*
 * Finds a published field or method by linear search: the first entry of that name wins, and
 * nullptr means none.
 */
#include "vcl/published.h"

const TPublished::FieldEntry* TPublished::FindField(const std::string& name) const {
  for (const FieldEntry& entry : fields_)
    if (entry.name == name) return &entry;
  return nullptr;
}

const TPublished::MethodEntry* TPublished::FindMethod(const std::string& name) const {
  for (const MethodEntry& entry : methods_)
    if (entry.name == name) return &entry;
  return nullptr;
}
