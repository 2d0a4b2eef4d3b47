// TForm::LoadDescription: from the resource's text to controls, references
// and bound events.
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

#include "accessible.h"
#include "appearance.h"
#include "description.h"
#include "vcl/button.h"
#include "vcl/check_box.h"
#include "vcl/combo_box.h"
#include "vcl/edit.h"
#include "vcl/encoding_error.h"
#include "vcl/exception.h"
#include "vcl/form.h"
#include "vcl/label.h"
#include "vcl/published.h"
#include "vcl/radio_group.h"
#include "vcl/resource.h"
#include "widget_access.h"

namespace vcl {
namespace {

// A row of the name tables below. Loader::Named compares the name exactly, case included, and
// hands back the value.
struct NamedValue {
  const char* name;
  long long value;
};

constexpr NamedValue kColors[] = {
    {"clBlack", clBlack}, {"clRed", clRed}, {"clGreen", clGreen}, {"clWindow", clWindow}, {"clBtnFace", clBtnFace},
};
// Qt picks the glyphs for every character itself: a character set is
// checked, and no more.
constexpr NamedValue kCharsets[] = {{"DEFAULT_CHARSET", 1}};
constexpr NamedValue kCheckStates[] = {{"cbUnchecked", cbUnchecked}, {"cbChecked", cbChecked}, {"cbGrayed", cbGrayed}};

class Loader;

// What the loader knows of one kind of control, so that a new kind is one
// entry of Kinds(): its name, how one is made on a form, and the properties
// of its own beside the common ones (place, size, font, colour, visibility).
struct ControlKind {
  std::string name;
  std::function<TControl*(TForm&)> make;  // empty for the window itself
  // false for a property that the kind lacks
  std::function<bool(Loader&, TControl&, const DescriptionProperty&)> apply;
  bool tab_stop;   // takes a TabOrder
  bool has_items;  // its ItemIndex is applied once its Items are there
};

// Declared ahead of Loader because the two need each other: Loader looks kinds up here, and the
// table's entries call Loader's methods, so the body has to follow the class.
const std::vector<ControlKind>& Kinds();

// Gives null for an unknown name. The pointer stays good after the call, since the table is built
// once and not changed afterwards.
const ControlKind* FindKind(const std::string& name) {
  for (const ControlKind& kind : Kinds())
    if (kind.name == name) return &kind;
  return nullptr;
}

const ControlKind& KindOf(const TControl& control) {
  if (const ControlKind* kind = FindKind(control.Kind())) return *kind;
  throw Exception("A control of no known kind");  // every control the loader meets was made by it
}

// One load of one form. It keeps references to the form and its published members, so both must
// outlive it. Whatever depends on other controls is put off: while properties are applied,
// handlers and labels are only recorded, and Load resolves them once all the controls exist. The
// value readers are public for the lambdas in Kinds(); a value of the wrong type or range ends in
// Fail, which throws.
class Loader {
 public:
  Loader(TForm& form, const TPublished& published, std::string source)
      : form_(form), published_(published), source_(std::move(source)) {}

  // The window's own properties come first because the controls copy its font. Each block is then
  // checked against the published fields before its control is made. A fault throws out of here at
  // once, with the controls made so far listed in created_ for LoadDescription to delete.
  void Load(const DescriptionBlock& root) {
    if (root.kind != published_.ClassName())
      Fail(root.line, "the window is a " + root.kind + ", but the form class is " + published_.ClassName());
    form_.SetName(AnsiString(root.name));
    Apply(form_, root);

    std::map<std::string, TControl*> by_name;
    for (const DescriptionBlock& block : root.children) {
      if (!block.children.empty())
        Fail(block.children.front().line,
             "controls cannot hold controls (" + block.children.front().name + " inside " + block.name + ")");
      // The window is not in by_name, so its name has to be compared separately.
      if (by_name.count(block.name) != 0 || block.name == root.name)
        Fail(block.line, "the name " + block.name + " is used twice");
      const TPublished::FieldEntry* field = published_.FindField(block.name);
      if (field == nullptr) Fail(block.line, published_.ClassName() + " publishes no field " + block.name);
      const ControlKind* kind = FindKind(block.kind);
      // The window's kind is in the table but has an empty make, so a form nested as a control is
      // refused here just like a misspelt kind.
      if (kind == nullptr || !kind->make) Fail(block.line, "unknown kind " + block.kind);
      if (block.kind != field->kind)
        Fail(block.line,
             block.name + " is a " + field->kind + " in " + published_.ClassName() + ", not a " + block.kind);
      TControl* control = kind->make(form_);
      // Listed before its properties are applied, so that a fault in its block still leaves it
      // where the cleanup finds it.
      created_.push_back(control);
      control->SetName(AnsiString(block.name));
      control->SetFont(form_.Font());  // a control takes its window's font unless it sets its own
      Apply(*control, block);
      by_name[block.name] = control;
    }

    // The loop above made sure that each block has a field; this is the other direction. Past it,
    // by_name holds a control for each field, so the lookup by [] below cannot insert a null.
    for (const TPublished::FieldEntry& field : published_.Fields())
      if (by_name.count(field.name) == 0)
        Fail(root.line,
             published_.ClassName() + " publishes " + field.name + ", which the description does not create");
    for (const TPublished::FieldEntry& field : published_.Fields())
      if (!field.set(&form_, by_name[field.name])) Fail(root.line, field.name + " is not a " + field.kind);

    // Handlers are attached after all properties are applied and the fields are set, so nothing
    // set during the load can reach a form handler through these events while its fields are still
    // missing.
    for (const Binding& binding : bindings_) *binding.event = binding.method->bind(&form_);
    // Looked up only now because LabelledBy may name a control whose block stands further down.
    // The window's own name is not in the map and fails like an unknown one.
    for (const Naming& naming : namings_) {
      const auto by = by_name.find(naming.by);
      if (by == by_name.end()) Fail(naming.line, "LabelledBy names no control " + naming.by);
      NameAfter(WidgetAccess::Of(naming.named), by->second);
    }
    ArrangeTabOrder();
  }

  // The controls this load made, for a failed load to take back.
  const std::vector<TControl*>& Created() const { return created_; }

 private:
  // A handler waiting to be attached: the event inside the control, and the published method that
  // Load binds to the form.
  struct Binding {
    TNotifyEvent* event;
    const TPublished::MethodEntry* method;
  };
  // A label waiting to be resolved. The name is kept as text because its control may not exist
  // yet, and the line so that a failed lookup can still report its place.
  struct Naming {
    TControl* named;
    std::string by;
    int line;
  };

  // --- values, also for the kinds' own properties (Kinds()) --------------
 public:
  // Being noreturn, it lets Text and Named end in a call to it without a return value, and lets
  // Load use a pointer after its null check.
  [[noreturn]] void Fail(int line, const std::string& fault) const { ThrowDescriptionError(source_, line, fault); }

  // Both limits are themselves allowed: with -32768 to 32767, the value 32767 passes and 32768
  // fails. The callers that cast the result pass limits that fit an int, so their casts lose
  // nothing.
  long long Number(const DescriptionProperty& p, long long least, long long most) const {
    if (p.value.kind != DescriptionValue::kNumber) Fail(p.line, p.name + " must be a number");
    if (p.value.number < least || p.value.number > most)
      Fail(p.line, p.name + " = " + std::to_string(p.value.number) + " is out of range (" + std::to_string(least) +
                       " to " + std::to_string(most) + ")");
    return p.value.number;
  }

  bool Boolean(const DescriptionProperty& p) const {
    if (p.value.kind != DescriptionValue::kBoolean) Fail(p.line, p.name + " must be True or False");
    return p.value.boolean;
  }

  // The value comes apart from its property so that the items of a list can be read here too; a
  // fault in an item is then reported with the property's name and line. A failed conversion
  // becomes a fault of the description in the same way.
  AnsiString Text(const DescriptionValue& value, const DescriptionProperty& p) const {
    if (value.kind != DescriptionValue::kText) Fail(p.line, p.name + " must be a \"text\"");
    try {
      return AnsiString::FromUtf8(value.text);
    } catch (const EEncodingError& error) {
      Fail(p.line, p.name + ": " + error.Message.ToUtf8());
    }
  }

  std::vector<AnsiString> Texts(const DescriptionProperty& p) const {
    if (p.value.kind != DescriptionValue::kList) Fail(p.line, p.name + " must be a [\"list\", \"of texts\"]");
    std::vector<AnsiString> texts;
    for (const DescriptionValue& item : p.value.items) texts.push_back(Text(item, p));
    return texts;
  }

  // Turns a name into its value from the given table. With numbers_too a plain number is returned
  // unchecked, so the caller must test its range. Anything else fails with the choices listed:
  // Color = clBlue gives "Color cannot be clBlue (one of clBlack, clRed, clGreen, clWindow,
  // clBtnFace or a number)".
  template <std::size_t N>
  long long Named(const DescriptionProperty& p, const NamedValue (&names)[N], bool numbers_too) const {
    if (numbers_too && p.value.kind == DescriptionValue::kNumber) return p.value.number;
    if (p.value.kind == DescriptionValue::kName)
      for (const NamedValue& named : names)
        if (p.value.text == named.name) return named.value;
    std::string choices;
    for (const NamedValue& named : names) choices += (choices.empty() ? "" : ", ") + std::string(named.name);
    const std::string given = p.value.kind == DescriptionValue::kName ? p.value.text : "that value";
    Fail(p.line, p.name + " cannot be " + given + " (one of " + choices + (numbers_too ? " or a number" : "") + ")");
  }

  // The range is tested on the long long before the cast, so a negative number or one above
  // UINT_MAX is refused instead of being cast to some other colour. Named colours pass through the
  // same test.
  TColor Color(const DescriptionProperty& p) const {
    const long long value = Named(p, kColors, true);
    if (value < 0 || value > UINT_MAX || !IsKnownColor(static_cast<TColor>(value)))
      Fail(p.line, p.name + " = " + std::to_string(value) + " is not a colour");
    return static_cast<TColor>(value);
  }

  // --- properties ---------------------------------------------------------

  // Bound once the references are set.
  void Bind(TNotifyEvent& event, const DescriptionProperty& p) {
    if (p.value.kind != DescriptionValue::kName) Fail(p.line, p.name + " must name a handler");
    const TPublished::MethodEntry* method = published_.FindMethod(p.value.text);
    if (method == nullptr) Fail(p.line, published_.ClassName() + " has no handler " + p.value.text);
    // The event's address is kept until the end of Load, so the control must stay in place until
    // then. The method was looked up already, which lets an unknown handler be reported at its own
    // line.
    bindings_.push_back({&event, method});
  }

  // The control whose caption or text names this one for an assistive
  // tool, once every control is made.
  void LabelledBy(TControl& named, const DescriptionProperty& p) {
    if (p.value.kind != DescriptionValue::kName) Fail(p.line, p.name + " must name a control");
    namings_.push_back({&named, p.value.text, p.line});
  }

  // All texts are read before the list is cleared, so a faulty item throws with the old items
  // still in place.
  void SetItems(TStrings& items, const DescriptionProperty& p) {
    const std::vector<AnsiString> texts = Texts(p);
    items.Clear();
    for (const AnsiString& item : texts) items.Add(item);
  }

  // --- properties ---------------------------------------------------------
 private:
  // Applies a block's properties in the order they are written, each name at most once. Two
  // different names may still set the same thing, such as Width and ClientWidth on the window; the
  // later one then wins.
  void Apply(TControl& control, const DescriptionBlock& block) {
    const ControlKind& kind = KindOf(control);
    std::set<std::string> seen;
    const DescriptionProperty* item_index = nullptr;
    for (const DescriptionProperty& p : block.properties) {
      if (!seen.insert(p.name).second) Fail(p.line, p.name + " is set twice");
      // An ItemIndex written above Items would otherwise be checked against a list not yet filled.
      // For a kind without items the name goes on to the lookup below and is refused as unknown.
      if (p.name == "ItemIndex" && kind.has_items) {
        item_index = &p;  // once the items are there
        continue;
      }
      // The kind is asked only if the property is not a common one; when both decline, the name is
      // an error rather than being skipped.
      if (!ApplyCommon(control, kind, p) && !kind.apply(*this, control, p))
        Fail(p.line, kind.name + " has no property " + p.name);
    }
    if (item_index != nullptr) kind.apply(*this, control, *item_index);
  }

  // Returns false for a property it does not handle, which leaves it to the kind. Left, Top, Width
  // and Height each change one side and read the other three back from the control, so they may
  // come in any order.
  bool ApplyCommon(TControl& control, const ControlKind& kind, const DescriptionProperty& p) {
    const bool is_form = &control == &form_;
    const std::string& name = p.name;
    if (name == "Left") {
      control.SetBounds(static_cast<int>(Number(p, -32768, 32767)), control.Top(), control.Width(), control.Height());
    } else if (name == "Top") {
      control.SetBounds(control.Left(), static_cast<int>(Number(p, -32768, 32767)), control.Width(), control.Height());
    } else if (name == "Width") {
      control.SetBounds(control.Left(), control.Top(), static_cast<int>(Number(p, 0, 32767)), control.Height());
    } else if (name == "Height") {
      control.SetBounds(control.Left(), control.Top(), control.Width(), static_cast<int>(Number(p, 0, 32767)));
    } else if (name == "Color") {
      control.SetColor(Color(p));
    } else if (name.rfind("Font.", 0) == 0) {
      // Changes one attribute in a copy of the current font and sets the copy back. A control that
      // gives only Font.Height therefore keeps the name, colour and style taken from the window.
      TFont font = control.Font();
      if (name == "Font.Name") {
        font.Name = Text(p.value, p);
        if (font.Name.IsEmpty()) Fail(p.line, "Font.Name cannot be empty");
      } else if (name == "Font.Height") {
        font.Height = static_cast<int>(Number(p, -1000, 1000));
      } else if (name == "Font.Color") {
        font.Color = Color(p);
      } else if (name == "Font.Charset") {
        const long long charset = Named(p, kCharsets, true);
        if (charset < 0 || charset > 255) Fail(p.line, "Font.Charset is out of range (0 to 255)");
      } else if (name == "Font.Style") {
        ApplyStyle(font, p);
      } else {
        return false;
      }
      control.SetFont(font);
    } else if (is_form) {
      // Visible, Enabled and TabOrder below are for controls only. On the window they go to its
      // kind's own properties, which do not have them, and end as an error.
      return false;
    } else if (name == "Visible") {
      control.SetVisible(Boolean(p));
    } else if (name == "Enabled") {
      control.SetEnabled(Boolean(p));
    } else if (name == "TabOrder" && kind.tab_stop) {
      control.SetTabOrder(static_cast<int>(Number(p, 0, 32767)));
    } else {
      return false;
    }
    return true;
  }

  void ApplyStyle(TFont& font, const DescriptionProperty& p) const {
    if (p.value.kind != DescriptionValue::kList) Fail(p.line, "Font.Style must be a [list] of fsBold, fsItalic, ...");
    // The list replaces the style instead of adding to it: under an italic window, [fsBold] gives
    // bold alone, and an empty list gives a plain font.
    font.Bold = font.Italic = font.Underline = font.StrikeOut = false;
    for (const DescriptionValue& item : p.value.items) {
      if (item.kind == DescriptionValue::kName && item.text == "fsBold") font.Bold = true;
      else if (item.kind == DescriptionValue::kName && item.text == "fsItalic") font.Italic = true;
      else if (item.kind == DescriptionValue::kName && item.text == "fsUnderline") font.Underline = true;
      else if (item.kind == DescriptionValue::kName && item.text == "fsStrikeOut") font.StrikeOut = true;
      else Fail(p.line, "Font.Style holds fsBold, fsItalic, fsUnderline or fsStrikeOut");
    }
  }

  // --- tab order ----------------------------------------------------------

  void ArrangeTabOrder() {
    // Controls with a negative TabOrder stay out of the chain.
    std::vector<TControl*> order;
    for (TControl* control : created_)
      if (control->TabOrder() >= 0) order.push_back(control);
    // Equal numbers keep the order of the description, since created_ is in that order and the
    // sort is stable. Three controls with TabOrder 2, 0 and 0 are visited second, third, first.
    std::stable_sort(order.begin(), order.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    QWidget* previous = nullptr;
    for (TControl* control : order) {
      // A control may give several widgets that take the focus, or none. Qt links two widgets at a
      // time, so the pairs are set from front to back, with previous carried over from one control
      // to the next.
      for (QWidget* widget : WidgetAccess::FocusOf(control)) {
        if (previous != nullptr) QWidget::setTabOrder(previous, widget);
        previous = widget;
      }
    }
  }

  TForm& form_;
  const TPublished& published_;
  std::string source_;
  std::vector<TControl*> created_;
  std::vector<Binding> bindings_;
  std::vector<Naming> namings_;
};

// A kind of control C, its own properties set by `apply` on a C.
template <class C>
ControlKind Kind(bool tab_stop, bool has_items, bool (*apply)(Loader&, C&, const DescriptionProperty&)) {
  ControlKind kind;
  kind.name = C::KindName();
  // The window exists before its description is read, so its kind gets no make. Other controls are
  // created with the form as their owner.
  if constexpr (!std::is_same_v<C, TForm>) kind.make = [](TForm& form) -> TControl* { return new C(&form); };
  // Wraps the typed function so that all kinds fit one table. The static_cast relies on the entry
  // having been chosen by the control's own kind, as Apply does through KindOf.
  kind.apply = [apply](Loader& loader, TControl& control, const DescriptionProperty& p) {
    return apply(loader, static_cast<C&>(control), p);
  };
  kind.tab_stop = tab_stop;
  kind.has_items = has_items;
  return kind;
}

const std::vector<ControlKind>& Kinds() {
  using P = const DescriptionProperty&;
  // Built on the first call and kept for the life of the program. Each lambda returns true for a
  // property it took and false for a name it does not know; a bad value throws instead.
  static const std::vector<ControlKind> kinds = {
      Kind<TForm>(false, false,
                  [](Loader& l, TForm& form, P p) {
                    // A client size is turned into an outer size by adding the present difference
                    // between the two. With a width of 320 and a client width of 300, ClientWidth
                    // = 400 sets a width of 400 + 320 - 300 = 420.
                    if (p.name == "Caption") form.SetCaption(l.Text(p.value, p));
                    else if (p.name == "ClientWidth")
                      form.SetBounds(form.Left(), form.Top(),
                                     static_cast<int>(l.Number(p, 0, 32767)) + form.Width() - form.ClientWidth(),
                                     form.Height());
                    else if (p.name == "ClientHeight")
                      form.SetBounds(form.Left(), form.Top(), form.Width(),
                                     static_cast<int>(l.Number(p, 0, 32767)) + form.Height() - form.ClientHeight());
                    else if (p.name == "PixelsPerInch" || p.name == "TextHeight")
                      l.Number(p, 1, 10000);  // the layout is for 96
                    else return false;
                    return true;
                  }),
      Kind<TLabel>(false, false,
                   [](Loader& l, TLabel& label, P p) {
                     if (p.name == "Caption") label.SetCaption(l.Text(p.value, p));
                     else return false;
                     return true;
                   }),
      Kind<TEdit>(true, false,
                  [](Loader& l, TEdit& edit, P p) {
                    if (p.name == "Text") edit.SetText(l.Text(p.value, p));
                    else if (p.name == "LabelledBy") l.LabelledBy(edit, p);
                    else return false;
                    return true;
                  }),
      Kind<TButton>(true, false,
                    [](Loader& l, TButton& button, P p) {
                      if (p.name == "Caption") button.SetCaption(l.Text(p.value, p));
                      else if (p.name == "OnClick") l.Bind(button.OnClick, p);
                      else return false;
                      return true;
                    }),
      Kind<TCheckBox>(true, false,
                      [](Loader& l, TCheckBox& box, P p) {
                        // State and Checked set the same state but count as different names, so a
                        // block may hold both and the later one stands. Only State can give
                        // cbGrayed.
                        if (p.name == "Caption") box.SetCaption(l.Text(p.value, p));
                        else if (p.name == "State")
                          box.SetState(static_cast<TCheckBoxState>(l.Named(p, kCheckStates, false)));
                        else if (p.name == "Checked") box.SetState(l.Boolean(p) ? cbChecked : cbUnchecked);
                        else if (p.name == "OnClick") l.Bind(box.OnClick, p);
                        else if (p.name == "LabelledBy") l.LabelledBy(box, p);
                        else return false;
                        return true;
                      }),
      Kind<TComboBox>(true, true,
                      [](Loader& l, TComboBox& combo, P p) {
                        // The limit for ItemIndex comes from the list as it is then, which is why
                        // Apply leaves it to the end. With three items -1 to 2 are allowed, with
                        // none only -1.
                        if (p.name == "Items") l.SetItems(combo.Items(), p);
                        else if (p.name == "ItemIndex")
                          combo.SetItemIndex(static_cast<int>(l.Number(p, -1, combo.Items().Count() - 1)));
                        else if (p.name == "Text") combo.SetText(l.Text(p.value, p));
                        else if (p.name == "ItemHeight") combo.SetItemHeight(static_cast<int>(l.Number(p, 1, 1000)));
                        else if (p.name == "OnChange") l.Bind(combo.OnChange, p);
                        else if (p.name == "LabelledBy") l.LabelledBy(combo, p);
                        else return false;
                        return true;
                      }),
      Kind<TRadioGroup>(true, true,
                        [](Loader& l, TRadioGroup& group, P p) {
                          // As with the combo box, ItemIndex is checked against the items already
                          // set.
                          if (p.name == "Caption") group.SetCaption(l.Text(p.value, p));
                          else if (p.name == "Items") l.SetItems(group.Items(), p);
                          else if (p.name == "ItemIndex")
                            group.SetItemIndex(static_cast<int>(l.Number(p, -1, group.Items().Count() - 1)));
                          else if (p.name == "OnClick") l.Bind(group.OnClick, p);
                          else return false;
                          return true;
                        }),
  };
  return kinds;
}

}  // namespace
}  // namespace vcl

// Finds the description under the class name in capitals, parses it and builds the controls. A
// failure at any step reaches the caller as an exception, after the controls made so far are
// deleted, latest first.
void TForm::LoadDescription(const TPublished& published) {
  std::string resource_name = published.ClassName();
  // toupper is undefined for negative values other than EOF, which a plain char can hold, hence
  // the cast to unsigned char.
  for (char& c : resource_name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const TResource* resource = FindResource(resource_name.c_str());
  if (resource == nullptr)
    vcl::ThrowDescriptionError(resource_name, 0, "no form description of that name is linked into the program");
  // The size is passed explicitly, so the text does not depend on a closing zero byte.
  std::string text(reinterpret_cast<const char*>(resource->data), resource->size);
  // Drops a UTF-8 byte order mark, which would otherwise stand in front of the first line's text.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);

  // Made outside the try so that the handler can still ask it for the controls. If parsing fails,
  // that list is empty and nothing is deleted.
  vcl::Loader loader(*this, published, resource_name);
  try {
    loader.Load(vcl::ParseDescription(text, resource_name));
  } catch (...) {
    // A failed load leaves no control of its own behind.
    for (auto it = loader.Created().rbegin(); it != loader.Created().rend(); ++it) delete *it;
    throw;
  }
  // Reached only when the load succeeded, with fields, handlers, labels and tab order all in
  // place.
  Loaded();
}
