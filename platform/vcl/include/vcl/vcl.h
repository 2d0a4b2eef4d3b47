// The GUI class library, as the system's code sees it.
//
// Summary
//   AnsiString     text as bytes of Windows code page 1252
//   Exception      base of every exception the library raises or shows
//   EEncodingError text that code page 1252 cannot carry
//   IntToStr, IntToHex  numbers as text
//   TObject, TComponent (owns its components), TControl, TForm
//   TForm::Announce what a screen reader says of a result, as it comes
//   TLabel, TEdit, TButton, TCheckBox, TComboBox, TRadioGroup
//   TPublished     a form class's published fields and methods, by name
//   TApplication   Application: Initialize, CreateForm, Run, ShowException,
//                  ShowMessage, ProcessMessages, WaitFor (a blocking call
//                  on a thread of its own, the window served meanwhile),
//                  Queue
//   TScreen        Screen: the cursor (crHourGlass while busy)
//
// Properties are spelled as getter and setter pairs of the property's name:
// Text() / SetText(), Visible() / SetVisible(), ItemIndex() / SetItemIndex().
// Setting a property from code never raises an event; only the operator's
// own action does (a click, a pick from a list, an edit of a text), or a
// change made from outside the program (an assistive tool's "Toggle" of a
// radio button or a check box, its choice of a list's item, its edit of a
// text): whatever changes what a control shows, the program hears of it.
//
// Every event the library dispatches runs inside a guard: an Exception that
// escapes the handler goes to Application->ShowException and the message
// loop goes on.
//
// One header per class, as below; this one includes them all.
#pragma once

#include "vcl/ansi_string.h"
#include "vcl/application.h"
#include "vcl/button.h"
#include "vcl/check_box.h"
#include "vcl/combo_box.h"
#include "vcl/component.h"
#include "vcl/control.h"
#include "vcl/edit.h"
#include "vcl/encoding_error.h"
#include "vcl/exception.h"
#include "vcl/form.h"
#include "vcl/graphics.h"
#include "vcl/label.h"
#include "vcl/number_text.h"
#include "vcl/object.h"
#include "vcl/published.h"
#include "vcl/radio_group.h"
#include "vcl/resource.h"
#include "vcl/screen.h"
#include "vcl/strings.h"
#include "vcl/thread.h"
