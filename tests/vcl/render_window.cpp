// Draws the program's window as it is at start, in a classic frame, into
// the PNG file named by the first argument (offscreen: QT_QPA_PLATFORM).
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

#include "ui/TestRS.h"
#include "vcl/testing.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  Application->Initialize();
  try {
    Application->CreateForm(&TestRS232);
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s\n", error.Message.ToUtf8().c_str());
    return 1;
  }
  QWidget* window = WidgetOf(TestRS232);
  window->show();
  QApplication::processEvents();
  const QPixmap client = window->grab();

  // The frame that a classic window manager would draw: 4 px around, a
  // 19 px caption bar.
  QPixmap framed(TestRS232->Width(), TestRS232->Height());
  framed.fill(QColor(212, 208, 200));
  QPainter painter(&framed);
  painter.fillRect(QRect(4, 4, framed.width() - 8, 18), QColor(10, 36, 106));
  painter.setPen(Qt::white);
  QFont caption = window->font();
  caption.setBold(true);
  painter.setFont(caption);
  painter.drawText(QRect(8, 4, framed.width() - 16, 18), Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
  painter.drawPixmap(4, 23, client);
  painter.end();
  const bool saved = framed.save(QString::fromLocal8Bit(argv[1]), "PNG");
  delete TestRS232;
  TestRS232 = nullptr;
  if (!saved) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
