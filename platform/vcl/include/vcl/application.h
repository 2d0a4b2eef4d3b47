// The application: its forms, its event loop, its messages.
#pragma once

#include <functional>
#include <memory>

#include "vcl/component.h"
#include "vcl/exception.h"
#include "vcl/form.h"

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Starts the GUI. Where no display can be reached (no DISPLAY, no
  // WAYLAND_DISPLAY, or neither answers), the process ends there with
  // kNoDisplayStatus, after the line given to SetNoDisplayMessage (or what
  // the toolkit said, when none was given) on standard error.
  void Initialize();
  static constexpr int kNoDisplayStatus = 1;
  void SetNoDisplayMessage(const AnsiString& line);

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

  // Dispatches what is waiting, painting and timers, then returns; the
  // operator's input (mouse, keys) is set aside until the loop takes it
  // again, so that no other handler runs inside the one that waits. An
  // event raised meanwhile another way (an assistive tool's action) waits
  // for the loop too. A request to close the window closes it at once.
  void ProcessMessages();

  // Runs a call that blocks (a read on a port) and returns when it has; the
  // window repaints and answers assistive tools meanwhile, while the
  // operator's input waits as in ProcessMessages, and a request to close the
  // window closes it at once. An exception of the call goes on to the caller.
  void WaitFor(const std::function<void()>& call);

  // From any thread: has call run on the window's thread once its loop is
  // free to, during a wait too (it is no input of the operator's). Never
  // blocks the caller; dropped when there is no loop to take it, or no
  // main window by the time it comes.
  void Queue(std::function<void()> call);

  void ShowException(const Exception& E);

  // The one way a message reaches the operator: a modal box (tests catch
  // the messages through vcl/testing.h).
  void ShowMessage(const AnsiString& Msg);

  TForm* MainForm() const { return main_form_; }

  // The main window was closed: the program is ending once the handler
  // that runs returns, and a message meanwhile is shown to no one (it goes
  // to the standard error).
  bool Terminated() const { return terminated_; }

 private:
  friend class TForm;  // a form destroyed is no longer the main one, a main one closed ends the program
  bool terminated_ = false;
  void Adopt(TForm* form);
  TForm* main_form_ = nullptr;
  AnsiString no_display_message_;
  struct QtApplication;  // Qt's application object and the arguments it was given
  std::unique_ptr<QtApplication> qt_;
};

extern TApplication* Application;
