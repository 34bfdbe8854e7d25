// SPDX-License-Identifier: GPL-3.0-or-later
// A 200×200 window at (100, 100) whose press-and-move starts a drag of:
//   drag-source files PATH...     the files as file URLs, and their paths as text,
//                                 as file managers offer them (enough types for
//                                 the source to publish its type list)
//   drag-source text              a text in four types (no file type among them)
//   drag-source mixed PATH        one file URL and an http URL
//   drag-source custom            one custom type only (no type list published)
// Prints "ready X Y" (the window's centre on screen) once the window is shown, then
// "drag ACTION" when a drag ends (the drop action's number, 0 when refused).
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

QMimeData* payload(const QStringList& arguments) {
  auto* data = new QMimeData;
  const QString kind = arguments.value(1);
  if (kind == QLatin1String("text")) {
    data->setText(QStringLiteral("some dragged text"));
    data->setHtml(QStringLiteral("<b>some dragged text</b>"));
    data->setData(QStringLiteral("application/x-velquin-one"), "1");
    data->setData(QStringLiteral("application/x-velquin-two"), "2");
    return data;
  }
  if (kind == QLatin1String("custom")) {
    data->setData(QStringLiteral("application/x-velquin-custom"), "custom");
    return data;
  }
  QList<QUrl> urls;
  for (const QString& path : arguments.mid(2)) urls << QUrl::fromLocalFile(path);
  if (kind == QLatin1String("mixed")) urls << QUrl(QStringLiteral("https://example.org/page"));
  data->setUrls(urls);
  if (kind == QLatin1String("files")) data->setText(arguments.mid(2).join(QLatin1Char('\n')));
  return data;
}

class Source final : public QWidget {
 public:
  explicit Source(QStringList arguments) : arguments_(std::move(arguments)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = event->button() == Qt::LeftButton;
    start_ = event->position().toPoint();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!pressed_ || (event->position().toPoint() - start_).manhattanLength() < 4) return;
    pressed_ = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(payload(arguments_));
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("drag %d\n", static_cast<int>(action));
    std::fflush(stdout);
  }
  void mouseReleaseEvent(QMouseEvent*) override { pressed_ = false; }
  // The first paint comes once the server shows the window.
  void paintEvent(QPaintEvent*) override {
    if (announced_) return;
    announced_ = true;
    const QPoint centre = mapToGlobal(QPoint(width() / 2, height() / 2));
    std::printf("ready %d %d\n", centre.x(), centre.y());
    std::fflush(stdout);
  }

 private:
  QStringList arguments_;
  bool pressed_ = false;
  bool announced_ = false;
  QPoint start_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Source window(QApplication::arguments());
  window.setWindowTitle(QStringLiteral("drag-source"));
  window.setGeometry(100, 100, 200, 200);
  window.show();
  return QApplication::exec();
}
