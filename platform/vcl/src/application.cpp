#include "vcl/application.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QStyle>
#include <QStyleFactory>
#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <string>

#include "cp1252.h"
#include "display_guard.h"
#include "handler_hold.h"
#include "message_sink.h"
#include "input_set_aside.h"
#include "widget_access.h"
#include "termination_requests.h"

namespace {
// Ctrl+C copies the title and the text, as a message box does on Windows, so
// that the operator can paste a message (a device path, a reason) elsewhere.
class CopyableMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      QGuiApplication::clipboard()->setText(windowTitle() + QStringLiteral("\n\n") + text());
      return;
    }
    QMessageBox::keyPressEvent(event);
  }

  // A box taller or wider than its screen would put its button out of
  // reach: the text then scrolls, in the label that a QMessageBox has (the
  // text that the accessibility bus reads stays the box's own, whole).
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    QScreen* on = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (on == nullptr || label == nullptr || layout() == nullptr || scrolled_) return;
    const QRect area = on->availableGeometry();
    // The window manager's frame and caption come on top of the box.
    const int room_height = area.height() - kFrameAllowance;
    const int room_width = area.width() - kFrameAllowance / 2;
    const bool tall = height() > room_height, wide = width() > room_width;
    if (!tall && !wide) return;
    scrolled_ = true;
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(wide ? ::Qt::ScrollBarAsNeeded : ::Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(tall ? ::Qt::ScrollBarAsNeeded : ::Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    const QSize label_size = label->size();
    delete layout()->replaceWidget(label, scroll);
    scroll->setWidget(label);
    const int bar_width = tall ? scroll->verticalScrollBar()->sizeHint().width() : 0;
    const int bar_height = wide ? scroll->horizontalScrollBar()->sizeHint().height() : 0;
    const int box_width = std::min(width() + bar_width, room_width);
    const int box_height = std::min(height() + bar_height, room_height);
    scroll->setFixedSize(std::max(kLeastText, label_size.width() + box_width - width()),
                         std::max(kLeastText, label_size.height() + box_height - height()));
    setFixedSize(box_width, box_height);
    // Made after the box was shown, so not shown with it.
    label->show();
    scroll->show();
    move(area.left() + (area.width() - box_width) / 2,
         std::clamp(y(), area.top() + kFrameAllowance / 2, std::max(area.top(), area.bottom() - box_height)));
  }

 private:
  static constexpr int kFrameAllowance = 64;
  static constexpr int kLeastText = 60;
  bool scrolled_ = false;
};
}  // namespace

// Never destroyed: Qt's own statics are gone by the time static destructors
// run, so the Qt application cannot outlive main(). Run takes everything
// down once the loop has ended.
TApplication* Application = new TApplication;

struct TApplication::QtApplication {
  std::string program_name;
  int argc = 1;
  char* argv[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> application;
};

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() { DestroyComponents(); }

void TApplication::Initialize() {
  if (QCoreApplication::instance() != nullptr) return;
  qt_ = std::make_unique<QtApplication>();
  // The program name alone: no argument of the command line reaches Qt.
  qt_->program_name = program_invocation_name;
  qt_->argv[0] = qt_->program_name.data();
  vcl::StartWhereADisplayIsReachable(no_display_message_.ToUtf8(), kNoDisplayStatus, [this] {
    qt_->application = std::make_unique<QApplication>(qt_->argc, qt_->argv);
  });
  // Before the accessibility bridge joins, which happens once the loop runs.
  vcl::PlaceInputFilter();
  QApplication::setQuitOnLastWindowClosed(false);
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
  }
}

void TApplication::SetNoDisplayMessage(const AnsiString& line) { no_display_message_ = line; }

void TApplication::Adopt(TForm* form) {
  if (main_form_ == nullptr) {
    main_form_ = form;
    terminated_ = false;
  }
}

void TApplication::Run() {
  if (main_form_ == nullptr || QCoreApplication::instance() == nullptr) return;
  // A request to end from outside (SIGTERM, SIGINT, SIGHUP) closes the main
  // window as the operator's close would: the program ends the normal way.
  std::unique_ptr<QSocketNotifier> requests;
  const int request_pipe = vcl::WatchTerminationRequests();
  if (request_pipe >= 0) {
    requests = std::make_unique<QSocketNotifier>(request_pipe, QSocketNotifier::Read);
    QObject::connect(requests.get(), &QSocketNotifier::activated, [this, notifier = requests.get()] {
      notifier->setEnabled(false);
      if (QWidget* window = vcl::WidgetAccess::Of(main_form_)) {
        window->close();
      } else {
        QCoreApplication::exit(0);
      }
    });
  }
  main_form_->Show();
  QApplication::exec();
  requests.reset();
  vcl::StopWatchingTerminationRequests();
  DestroyComponents();
  main_form_ = nullptr;
  qt_.reset();
}

void TApplication::ProcessMessages() {
  if (QCoreApplication::instance() == nullptr) return;
  const vcl::HandlerHold hold;
  // Holding the window system's input back would hold its close request
  // too: the input is set aside here instead.
  const vcl::InputSetAside aside;
  QCoreApplication::processEvents();
}

void TApplication::ShowException(const Exception& E) { ShowMessage(E.Message); }

vcl::MessageSink& vcl::TheMessageSink() {
  static MessageSink sink;
  return sink;
}

void TApplication::ShowMessage(const AnsiString& Msg) {
  if (terminated_) {
    std::fprintf(stderr, "%s\n", Msg.ToUtf8().c_str());
    return;
  }
  if (const vcl::MessageSink& sink = vcl::TheMessageSink()) {
    sink(Msg);
    return;
  }
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    std::fprintf(stderr, "%s\n", Msg.ToUtf8().c_str());
    return;
  }
  QWidget* parent = main_form_ != nullptr && main_form_->Visible() ? vcl::WidgetAccess::Of(main_form_) : nullptr;
  const QString title =
      main_form_ != nullptr ? vcl::ToQString(main_form_->Caption()) : QCoreApplication::applicationName();
  CopyableMessageBox box(QMessageBox::NoIcon, title, vcl::ToQString(Msg), QMessageBox::Ok, parent);
  // Messages hold paths and the system's words: never taken for markup.
  box.setTextFormat(::Qt::PlainText);
  box.exec();
}
