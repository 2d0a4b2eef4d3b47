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

const char* program_name = "testrs232";
std::vector<QString>* held = nullptr;

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && message.contains(QStringLiteral("platform plugin"))) {
    // Qt aborts once this returns; nothing of it is wanted now.
    const std::string line = std::string(program_name) +
                             " : c'est un programme à fenêtre, il lui faut une session de bureau ou un affichage "
                             "(DISPLAY, WAYLAND_DISPLAY), et aucun n'a pu être joint.\n";
    const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    static_cast<void>(written);
    _exit(kNoDisplayStatus);
  }
  if (type == QtFatalMsg) {
    for (const QString& earlier : *held) std::fprintf(stderr, "%s\n", qPrintable(earlier));
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    return;
  }
  held->push_back(qFormatLogMessage(type, context, message));
}

}  // namespace

void StartWhereADisplayIsReachable(const char* program, const std::function<void()>& start) {
  std::vector<QString> messages;
  program_name = program;
  held = &messages;
  const QtMessageHandler previous = qInstallMessageHandler(Hold);
  start();
  qInstallMessageHandler(previous);
  held = nullptr;
  for (const QString& message : messages) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace vcl
