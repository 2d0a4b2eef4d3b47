// The GUI class library, as the system's code sees it.
//
// Summary
//   AnsiString     text as bytes of Windows code page 1252
//   Exception      base of every exception the library raises or shows
//   EEncodingError text that code page 1252 cannot carry
//   TObject, TComponent (owns its components), TControl, TForm
//   TLabel, TEdit, TButton, TCheckBox, TComboBox, TRadioGroup
//   TPublished     a form class's published fields and methods, by name
//   TApplication   Application: Initialize, CreateForm, Run, ShowException,
//                  ShowMessage
//
// Properties are spelled as getter and setter pairs of the property's name:
// Text() / SetText(), Visible() / SetVisible(), ItemIndex() / SetItemIndex().
// Setting a property from code never raises an event; only the operator's
// own action does (a click, a pick from a list, an edit of a text).
//
// Every event the library dispatches runs inside a guard: an Exception that
// escapes the handler goes to Application->ShowException and the message
// loop goes on.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
namespace vcl {
struct WidgetAccess;  // the library's own way to a control's widget
}

// ---------------------------------------------------------------------------
// AnsiString: a byte string in code page 1252. It holds what the window shows
// and what goes on the line, byte for byte; every byte value round-trips
// through the window (the five bytes that code page 1252 leaves undefined
// show as U+0081, U+008D, U+008F, U+0090 and U+009D).
class AnsiString {
 public:
  AnsiString() = default;
  AnsiString(const char* bytes);  // up to the first NUL; nullptr is empty
  AnsiString(const char* bytes, std::size_t length);
  explicit AnsiString(std::string bytes);

  const char* c_str() const { return bytes_.c_str(); }
  int Length() const { return static_cast<int>(bytes_.size()); }
  bool IsEmpty() const { return bytes_.empty(); }
  const std::string& Bytes() const { return bytes_; }

  // Unicode at the edges of the library and in tests. FromUtf8 throws
  // EEncodingError for a character that code page 1252 cannot carry and for
  // input that is not UTF-8.
  static AnsiString FromUtf8(const std::string& utf8);
  std::string ToUtf8() const;

  friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.bytes_ == b.bytes_; }
  friend bool operator!=(const AnsiString& a, const AnsiString& b) { return a.bytes_ != b.bytes_; }
  friend AnsiString operator+(const AnsiString& a, const AnsiString& b) { return AnsiString(a.bytes_ + b.bytes_); }
  AnsiString& operator+=(const AnsiString& more) { bytes_ += more.bytes_; return *this; }

 private:
  std::string bytes_;
};

// ---------------------------------------------------------------------------
class TObject {
 public:
  virtual ~TObject() = default;
};

class Exception : public TObject {
 public:
  explicit Exception(const AnsiString& Msg) : Message(Msg) {}
  AnsiString Message;
};

// Raised where text must become code page 1252 and cannot: Position is the
// 1-based index of the first character that does not fit, Character that
// character in UTF-8.
class EEncodingError : public Exception {
 public:
  EEncodingError(const AnsiString& Msg, int position, std::string character)
      : Exception(Msg), Position(position), Character(std::move(character)) {}
  int Position;
  std::string Character;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// ---------------------------------------------------------------------------
// A component owns the components created with it as owner and destroys them
// with itself.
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
  TComponent* Components(int index) const { return components_.at(index); }

 private:
  void Remove(TComponent* child);
  TComponent* owner_;
  AnsiString name_;
  std::vector<TComponent*> components_;
};

// ---------------------------------------------------------------------------
using TColor = unsigned int;  // 0x00BBGGRR, or a system colour
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clWindow = 0x80000005;
constexpr TColor clBtnFace = 0x8000000F;

constexpr int DEFAULT_CHARSET = 1;

struct TFont {
  AnsiString Name = "MS Sans Serif";
  int Height = -11;  // negative: character height in pixels
  TColor Color = clBlack;
  int Charset = DEFAULT_CHARSET;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;  // Style
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TForm;

// A control: one widget of the form's window, absolutely placed.
class TControl : public TComponent {
 public:
  ~TControl() override;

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

 protected:
  TControl(TComponent* Owner, QWidget* widget);
  // The widget behind the control (tests reach it through vcl/testing.h).
  QWidget* Widget() const { return widget_; }
  // Runs Handler(this) inside the guard; nothing when no handler is bound.
  void Dispatch(const TNotifyEvent& Handler);

 private:
  friend struct vcl::WidgetAccess;
  QWidget* widget_;
  TFont font_;
  TColor color_ = clBtnFace;
  int tab_order_ = -1;
};

// A label is as large as its caption in its font: SetBounds places it, its
// caption and font size it.
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* Owner);
  static const char* KindName() { return "TLabel"; }
  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);
};

// A single-line edit that the operator can type into.
class TEdit : public TControl {
 public:
  explicit TEdit(TComponent* Owner);
  static const char* KindName() { return "TEdit"; }
  // Throws EEncodingError when the edit holds a character that code page
  // 1252 cannot carry (the operator can type anything).
  AnsiString Text() const;
  void SetText(const AnsiString& text);
};

class TButton : public TControl {
 public:
  explicit TButton(TComponent* Owner);
  static const char* KindName() { return "TButton"; }
  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);
  TNotifyEvent OnClick;
};

class TCheckBox : public TControl {
 public:
  explicit TCheckBox(TComponent* Owner);
  static const char* KindName() { return "TCheckBox"; }
  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);
  TCheckBoxState State() const;
  void SetState(TCheckBoxState state);
  bool Checked() const { return State() == cbChecked; }
  TNotifyEvent OnClick;
};

// A list of texts, as the VCL's Items.
class TStrings {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const AnsiString& operator[](int index) const { return items_.at(index); }
  void Add(const AnsiString& item);
  void Clear();
  std::function<void()> Changed;  // the owning control redraws its items

 private:
  std::vector<AnsiString> items_;
};

// Style csDropDown: a text field the operator can type into, above a list.
// OnChange comes once for each pick from the list and once for each edit of
// the text; after an edit ItemIndex is the index of the item whose text
// equals the typed text, ignoring case, or -1.
class TComboBox : public TControl {
 public:
  explicit TComboBox(TComponent* Owner);
  static const char* KindName() { return "TComboBox"; }
  ~TComboBox() override;
  TStrings& Items() { return items_; }
  const TStrings& Items() const { return items_; }
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int index);  // -1 (or no such item) clears the selection and the text
  AnsiString Text() const;       // throws EEncodingError as TEdit::Text
  void SetText(const AnsiString& text);
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int height);
  TNotifyEvent OnChange;

 private:
  void Rebuild();
  TStrings items_;
  int item_index_ = -1;
  int item_height_ = 13;
};

// A frame with a caption and one column of radio buttons, one per item.
// OnClick comes when the operator selects an item (mouse or keyboard), the
// item already selected included.
class TRadioGroup : public TControl {
 public:
  explicit TRadioGroup(TComponent* Owner);
  static const char* KindName() { return "TRadioGroup"; }
  ~TRadioGroup() override;
  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);
  TStrings& Items() { return items_; }
  const TStrings& Items() const { return items_; }
  int ItemIndex() const;
  void SetItemIndex(int index);  // -1 (or no such item) clears the selection
  TNotifyEvent OnClick;

 private:
  friend struct vcl::WidgetAccess;
  QWidget* ItemWidget(int index) const;  // the radio button of an item; nullptr when none
  void Rebuild();
  struct Buttons;
  std::unique_ptr<Buttons> buttons_;
  TStrings items_;
};

// ---------------------------------------------------------------------------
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

// The top-level window. Its Width and Height are the outer size; the client
// area is that less a classic frame (4 px each side, 19 px of caption).
class TForm : public TControl {
 public:
  explicit TForm(TComponent* Owner);
  static const char* KindName() { return "TForm"; }
  ~TForm() override;

  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);
  int ClientWidth() const;
  int ClientHeight() const;

  // Loads the description stored as the resource named after the class, in
  // capitals, creating the controls (owned by the form) and setting the
  // published references and events. Throws Exception naming the line and
  // the fault when the description cannot be loaded.
  void LoadDescription(const TPublished& published);

  // The controls in creation order.
  const std::vector<TControl*>& Controls() const { return controls_; }
  TControl* FindControl(const AnsiString& name) const;

 private:
  friend class TControl;  // a control joins controls_ when made, leaves it when destroyed
  void AddControl(TControl* control);
  std::vector<TControl*> controls_;
};

// ---------------------------------------------------------------------------
// Resources linked into the program (the form descriptions). The program
// defines FindResource; each executable links its own table.
struct TResource {
  const char* name;
  const unsigned char* data;  // UTF-8 text
  std::size_t size;
};
const TResource* FindResource(const char* name);  // nullptr when absent

// ---------------------------------------------------------------------------
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();

  // Constructs the form with the application as owner, loads its
  // description, stores it in *Reference and makes the first form created the
  // main window. When loading fails the form is destroyed, *Reference stays
  // as it was and the Exception goes on to the caller.
  template <class Form>
  void CreateForm(Form** Reference) {
    std::unique_ptr<Form> form(new Form(this));
    form->LoadDescription(Form::Published());
    *Reference = form.get();
    Adopt(form.release());
  }

  // Shows the main window and dispatches events until it is closed; then
  // destroys the forms that the application owns. Returns at once when no
  // form was created.
  void Run();

  void ShowException(const Exception& E);

  // The one way a message reaches the operator: a modal box by default.
  void ShowMessage(const AnsiString& Msg);
  using MessageSink = std::function<void(const AnsiString& Msg)>;
  void SetMessageSink(MessageSink sink);  // an empty sink restores the box

  TForm* MainForm() const { return main_form_; }

 private:
  friend class TForm;  // a form destroyed is no longer the main one
  void Adopt(TForm* form);
  TForm* main_form_ = nullptr;
  MessageSink sink_;
  struct Qt;
  std::unique_ptr<Qt> qt_;
};

extern TApplication* Application;
