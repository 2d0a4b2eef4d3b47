/*
 * Runs the given start function with a Qt message handler in place that keeps ordinary messages in
 * a local list. The handler gets no user data from Qt, so it reaches the list, the line and the
 * status through file-level variables. A fatal message about the platform plugin ends the process
 * inside the handler; after a normal start the previous handler returns and the list is printed.
 */
#include "display_guard.h"

#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <string>
#include <vector>

namespace vcl {
namespace {

const std::string* no_display_line = nullptr;
int no_display_status = 1;
std::vector<QString>* held = nullptr;

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && message.contains(QStringLiteral("platform plugin"))) {
    // Qt aborts once this returns; nothing of it is wanted now.
    std::string line = *no_display_line;
    if (line.empty()) {
      for (const QString& earlier : *held) line += earlier.toStdString() + "\n";
      line += qFormatLogMessage(type, context, message).toStdString();
    }
    line += "\n";
    const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    static_cast<void>(written);
    // Leaves without returning to Qt, which would abort, and without running exit handlers of a
    // half-started application.
    _exit(no_display_status);
  }
  if (type == QtFatalMsg) {
    for (const QString& earlier : *held) std::fprintf(stderr, "%s\n", qPrintable(earlier));
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    return;
  }
  held->push_back(qFormatLogMessage(type, context, message));
}

}  // namespace

void StartWhereADisplayIsReachable(const std::string& line, int status, const std::function<void()>& start) {
  std::vector<QString> messages;
  no_display_line = &line;
  no_display_status = status;
  held = &messages;
  const QtMessageHandler previous = qInstallMessageHandler(Hold);
  start();
  qInstallMessageHandler(previous);
  held = nullptr;
  for (const QString& message : messages) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace vcl
