// SPDX-License-Identifier: GPL-3.0-or-later
// review-window [--out DIR] [--state NAME] [--hold]
//
// Shows the review screen in a frameless 624 x 500 window on black for every state
// (or the one named), waits until its page image is there, grabs the screen's
// pixels into DIR/<state>.png and runs the state's pixel probes. Then, as a user
// would, clicks a ticked finding box and the third tile of a batch with xdotool and
// checks what changed (DIR/click_box.png, DIR/click_tile.png). Exits 1 when any
// probe fails. --hold keeps the named state on screen until its window is closed.
#include <QApplication>
#include <QCommandLineParser>
#include <QHBoxLayout>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <memory>

#include "ReviewStates.h"
#include "WindowHarness.h"
#include "app/review/FileStrip.h"
#include "app/review/FindingBox.h"
#include "app/review/FindingRows.h"
#include "app/review/FindingsPane.h"
#include "app/review/TextPreview.h"
#include "app/review/PagePicture.h"
#include "app/review/PagePreview.h"
#include "app/theme/ElidedText.h"
#include "app/theme/Theme.h"

namespace velquin::harness {
namespace {

// A single limit for every wait in this harness: exposure, readiness, boxes, scrolling and clicks.
constexpr int kTimeoutMs = 30000;

// One state on screen: its files, model, view and window.
struct Showing {
  // Declared first, so the temporary folder is destroyed last, after the model that may still read
  // its files.
  QTemporaryDir folder;
  StateSetup setup;
  std::unique_ptr<ReviewModel> model;
  std::unique_ptr<QWidget> window;
  ReviewView* view = nullptr;

  // The teardown order matters. The window goes first and takes the view with it, because the view
  // refers to the model. Then `finish` runs while the model still exists. Then the model goes.
  ~Showing() {
    window.reset();
    if (setup.finish) setup.finish();
    model.reset();
  }
};

std::unique_ptr<Showing> show(const ReviewState& state) {
  auto showing = std::make_unique<Showing>();
  showing->setup = state.build(showing->folder);
  StateSetup& setup = showing->setup;
  // The model is built before any widget, and `prepare` runs before the view is created, so the
  // view starts from the prepared state.
  showing->model = std::make_unique<ReviewModel>(setup.documents, setup.title, setup.leftOut, setup.render);
  if (setup.prepare) setup.prepare(*showing->model);
  // The window has no parent and is owned by `showing`. The view is parented to it and is deleted
  // with it.
  showing->window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
  QWidget& window = *showing->window;
  window.setWindowTitle("review-window: " + state.name);
  QPalette palette = window.palette();
  // A black background makes any area the view leaves uncovered read as black in the grab.
  palette.setColor(QPalette::Window, Qt::black);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  window.setFixedSize(624, 500);
  window.move(40, 40);
  auto* layout = new QHBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  showing->view = new ReviewView(*showing->model, &window);
  layout->addWidget(showing->view);
  window.show();
  window.activateWindow();
  showing->view->setFocus();
  return showing;
}

bool waitReady(Showing& showing) {
  if (!QTest::qWaitForWindowExposed(showing.window.get(), kTimeoutMs)) return false;
  // The default readiness check: a text-based document needs nothing more, and other documents
  // wait until the current page image exists.
  auto ready = showing.setup.ready ? showing.setup.ready : [](const ReviewModel& model, const ReviewView&) {
    return isTextBased(model.currentDocument().kind) || model.currentPageImage() != nullptr;
  };
  return QTest::qWaitFor([&] { return ready(*showing.model, *showing.view); }, kTimeoutMs);
}

Shot grab(Showing& showing, const QString& file) {
  // Pending events are handled and the window is repainted so the grab shows the latest state, not
  // a frame still waiting to be drawn.
  QCoreApplication::processEvents();
  showing.window->repaint();
  QWidget& window = *showing.window;
  Shot shot;
  shot.window = &window;
  QScreen* screen = window.screen();
  // Under xcb, the real screen pixels at the window's global rectangle are read. On other
  // platforms, the widget renders itself offscreen instead.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    shot.image = screen->grabWindow(0, origin.x(), origin.y(), window.width(), window.height()).toImage();
  } else {
    shot.image = window.grab().toImage();
  }
  // The image is converted to RGB32 so pixel reads and the saved PNG do not depend on the format
  // the grab returned.
  shot.image = shot.image.convertToFormat(QImage::Format_RGB32);
  shot.image.save(file);
  return shot;
}

bool xdotool(const QStringList& arguments) {
  // Gives true only when xdotool runs and exits with status 0. A missing xdotool gives false.
  return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Buttons follow X11 numbering: 1 is the left button and 4 is a wheel step up.
bool clickAt(const QWidget& widget, QPointF point, int button = 1) {
  const QPoint global = widget.mapToGlobal(point.toPoint());
  return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click",
                  QString::number(button)});
}

bool runState(const ReviewState& state, const QString& out) {
  auto showing = show(state);
  Checks checks;
  if (!waitReady(*showing)) {
    checks.expect(false, "never became ready");
    return report(state.name, checks);
  }
  if (showing->setup.arrange) showing->setup.arrange(*showing->view);
  const Shot shot = grab(*showing, out + "/" + state.name + ".png");
  // `probe` is called without a check, so each state must provide one.
  showing->setup.probe(shot, *showing->view, checks);
  return report(state.name, checks);
}

// Clicking a ticked box unticks it: its centre shows the page, its row's checkbox
// empties.
bool clickBox(const QString& out) {
  auto showing = show(*findState("image_two_findings"));
  Checks checks;
  // The email group is expanded before waiting, so its rows exist when the row is looked up below.
  showing->model->toggleExpanded(DetectionCategory::email);
  if (!waitReady(*showing)) {
    checks.expect(false, "never became ready");
    return report("click_box", checks);
  }
  checks.expect(
      QTest::qWaitFor([&] { return showing->view->pagePreview()->picture()->boxes().size() == 2; }, kTimeoutMs),
      "two boxes on the page");
  // The second of the two boxes is used. Its finding id then finds the matching row of document 0.
  FindingBox& box = *showing->view->pagePreview()->picture()->boxes().at(1);
  const std::int64_t id = box.finding().id;
  FindingRow* row = showing->view->findingsPane()->findingRow(0, id);
  checks.expect(row != nullptr && row->isChecked(), "row ticked before the click");
  // The window is repainted so the box is drawn where it is before xdotool clicks its global
  // position.
  showing->window->repaint();
  checks.expect(clickAt(box, QRectF(box.rect()).center()), "xdotool click on the box");
  checks.expect(QTest::qWaitFor([&] { return !showing->model->selection().isSelected({0, id}); }, kTimeoutMs),
                "the click unticked the finding");
  const Shot shot = grab(*showing, out + "/click_box.png");
  // The box is fetched again after the click, because the picture may have rebuilt its boxes.
  FindingBox& after = *showing->view->pagePreview()->picture()->boxes().at(1);
  // Within 3 levels of white means the box centre no longer carries a tint over the page.
  checks.expectColor(shot, after, QRectF(after.rect()).center(), Qt::white, 3, "box centre shows the page");
  if (row != nullptr) {
    checks.expect(!row->isChecked(), "row unticked");
    // The checkbox is probed at x = 28 + 6.5 = 34.5 on the row's vertical middle. Its colour must
    // be more than 40 levels away from the accent.
    checks.expect(!isNear(shot.at(*row, QPointF(28 + 6.5, row->height() / 2.0)), accentColor(), 40),
                  "row checkbox empty");
  }
  return report("click_box", checks);
}

// Scrolling the strip back with the wheel and clicking the third tile moves the
// ring there and shows that file.
bool clickTile(const QString& out) {
  auto showing = show(*findState("batch_15"));
  Checks checks;
  if (!waitReady(*showing)) {
    checks.expect(false, "never became ready");
    return report("click_tile", checks);
  }
  FileStrip& strip = *showing->view->fileStrip();
  // At most 20 wheel-up clicks are sent to the strip's centre. The loop stops early at scroll
  // value 0, or when a click leaves the value unchanged for the whole timeout.
  for (int step = 0; step < 20 && strip.horizontalScrollBar()->value() > 0; ++step) {
    const int before = strip.horizontalScrollBar()->value();
    clickAt(strip, QPointF(strip.width() / 2.0, strip.height() / 2.0), 4);
    if (!QTest::qWaitFor([&] { return strip.horizontalScrollBar()->value() != before; }, kTimeoutMs)) break;
  }
  checks.expect(strip.horizontalScrollBar()->value() == 0, "the wheel scrolled the strip back");
  FileTile& third = *strip.tiles().at(2);
  // Clicks the centre of the tile's picture frame, in the tile's own coordinates.
  checks.expect(clickAt(third, QRectF(FileTile::pictureFrame()).center()), "xdotool click on the third tile");
  checks.expect(QTest::qWaitFor([&] { return showing->model->fileIndex() == 2; }, kTimeoutMs), "third file on show");
  const Shot shot = grab(*showing, out + "/click_tile.png");
  // The ring is read one pixel in from the tile's left edge, at the frame's vertical centre,
  // within 10 levels of the accent.
  checks.expectColor(shot, third, QPointF(1, FileTile::pictureFrame().center().y()), accentColor(), 10,
                     "ring on the third tile");
  checks.expect(showing->view->headerSubtitle()->text().startsWith("file03.txt"),
                "header names the third file: " + showing->view->headerSubtitle()->text());
  checks.expect(showing->view->pagePreview()->currentContent() ==
                    static_cast<QWidget*>(showing->view->pagePreview()->textPreview()),
                "preview shows the text file");
  return report("click_tile", checks);
}

}  // namespace
}  // namespace velquin::harness

int main(int argc, char** argv) {
  using namespace velquin::harness;
  // Line buffering makes each "ok" or "FAIL" line appear at once, even when output goes to a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication application(argc, argv);
  // Fixed font families keep text layout, and so the probed pixel positions, independent of the
  // machine's default fonts.
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
  velquin::setMonospaceFamily(QStringLiteral("DejaVu Sans Mono"));
  QCommandLineParser parser;
  const WindowHarnessCommand command = readCommand(parser, application, "screens/review");
  // A named state goes through runNamedState. The click checks run only under xcb, since they rely
  // on xdotool and screen grabs.
  if (!command.state.isEmpty()) return runNamedState(reviewStates(), command, show, runState);
  Tally tally;
  for (const ReviewState& state : reviewStates()) tally.count(runState(state, command.out));
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    tally.count(clickBox(command.out));
    tally.count(clickTile(command.out));
  }
  // Prints the totals. The exit status is 0 only when no state or click check failed.
  return tally.finish();
}
