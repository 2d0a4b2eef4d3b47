// A form class's published fields and methods, by name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/component.h"
#include "vcl/object.h"

class TForm;

// The published part of a form class: each control reference and each
// handler by the name that a form description uses for it. The loader sets
// the references and binds the events through this table, once the form
// object is fully built.
class TPublished {
 public:
  explicit TPublished(const char* className) : class_name_(className) {}

  template <class Form, class Control>
  TPublished& Field(const char* name, Control* Form::*member) {
    fields_.push_back({name, Control::KindName(), [member](TForm* form, TComponent* component) {
                         auto* control = dynamic_cast<Control*>(component);
                         if (control == nullptr) return false;
                         static_cast<Form*>(form)->*member = control;
                         return true;
                       }});
    return *this;
  }

  template <class Form>
  TPublished& Method(const char* name, void (Form::*method)(TObject*)) {
    methods_.push_back({name, [method](TForm* form) -> TNotifyEvent {
                          auto* self = static_cast<Form*>(form);
                          return [self, method](TObject* sender) { (self->*method)(sender); };
                        }});
    return *this;
  }

  struct FieldEntry {
    std::string name;
    const char* kind;
    std::function<bool(TForm*, TComponent*)> set;  // false: kind differs
  };
  struct MethodEntry {
    std::string name;
    std::function<TNotifyEvent(TForm*)> bind;
  };

  const std::string& ClassName() const { return class_name_; }
  const FieldEntry* FindField(const std::string& name) const;
  const MethodEntry* FindMethod(const std::string& name) const;
  const std::vector<FieldEntry>& Fields() const { return fields_; }

 private:
  std::string class_name_;
  std::vector<FieldEntry> fields_;
  std::vector<MethodEntry> methods_;
};
