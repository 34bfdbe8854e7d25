// SPDX-License-Identifier: GPL-3.0-or-later
// drop-target [--x X --y Y]: a 300 x 200 frameless window that takes file drops.
//
// Prints "ready" once its window is on screen; for every drop it prints
// "drop FORMATS" (comma-separated), "actions ACTIONS" (the actions the source
// offered: copy, move, link) and one "url URL" line per URL, then accepts the drop
// as a copy. A drag that only enters prints "enter". Runs until it is terminated.
#include <QApplication>
#include <QCommandLineParser>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DropTarget final : public QWidget {
 public:
  DropTarget()
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus) {
    setAcceptDrops(true);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(30, 60, 30));
    setPalette(colours);
    setAutoFillBackground(true);
    setFixedSize(300, 200);
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    std::printf("enter\n");
    event->acceptProposedAction();
  }

  void dropEvent(QDropEvent* event) override {
    std::printf("drop %s\n", qPrintable(event->mimeData()->formats().join(',')));
    QStringList actions;
    if (event->possibleActions() & Qt::CopyAction) actions << "copy";
    if (event->possibleActions() & Qt::MoveAction) actions << "move";
    if (event->possibleActions() & Qt::LinkAction) actions << "link";
    std::printf("actions %s\n", qPrintable(actions.join(',')));
    for (const QUrl& url : event->mimeData()->urls()) std::printf("url %s\n", url.toEncoded().constData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication application(argc, argv);
  QCommandLineParser parser;
  parser.addOption({"x", "Left edge on screen.", "x", "700"});
  parser.addOption({"y", "Top edge on screen.", "y", "100"});
  parser.process(application);
  DropTarget target;
  target.move(parser.value("x").toInt(), parser.value("y").toInt());
  target.show();
  if (!QTest::qWaitForWindowExposed(&target, 30000)) return 1;
  std::printf("ready\n");
  return QApplication::exec();
}
