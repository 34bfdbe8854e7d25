// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/settings/DetectionSettingsView.h"
#include "app/settings/GeneralSettingsView.h"
#include "app/settings/MiddleElidedLabel.h"
#include "app/settings/SettingsWindowController.h"
#include "app/theme/Theme.h"
#include "app/updates/UpdateTexts.h"
#include "support/SettingsHarness.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

// isVisibleTo answers whether the widget would be visible whenever the view is, going only by
// explicit show and hide calls on the way up to the view, so it works the same before the view is
// shown and after it is hidden.
bool shown(QWidget& widget, QWidget& view) { return widget.isVisibleTo(&view); }

// Types `text` character by character, as a keyboard with those characters would.
void type(QWidget& field, const QString& text) {
  // Each character is sent as a key press with no key code and the character as its text, so
  // characters with no Qt::Key, such as an accented letter, still reach the field; no release
  // event is sent.
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&field, &press);
  }
}

// A fresh harness has no stored folder choice and a fake login item that reports notRegistered,
// and no update cycle has finished, so each optional row starts hidden.
TEST(SettingsGeneralView, FreshSettingsHideTheFolderRowTheErrorAndTheApprovalRow) {
  test::SettingsHarness harness;
  GeneralSettingsView view(harness.general());
  view.show();
  // The general page keeps a width of 500 whatever its content.
  EXPECT_EQ(view.width(), 500);
  EXPECT_FALSE(shown(view.folderRow(), view));
  EXPECT_FALSE(shown(view.loginError(), view));
  EXPECT_FALSE(shown(view.approvalRow(), view));
  EXPECT_FALSE(shown(view.folderMissing(), view));
  EXPECT_TRUE(view.nextToOriginal().isChecked());
  EXPECT_EQ(view.retention().currentText(), QStringLiteral("24 hours"));
  // The version line is built from the harness defaults, version "1.4" and build "87".
  EXPECT_EQ(view.versionLine().text(), QStringLiteral("Velquin 1.4 (87)"));
  EXPECT_FALSE(shown(view.lastChecked(), view));
}

// With no answer queued, the harness chooser returns an empty optional, which the view treats as a
// cancel and sets the radio back.
TEST(SettingsGeneralView, ACancelledChooserSetsTheRadioBackAndAMissingFolderWarnsInOrange) {
  test::SettingsHarness harness;
  GeneralSettingsView view(harness.general());
  view.show();
  view.inAFolder().click();
  EXPECT_TRUE(view.nextToOriginal().isChecked());
  EXPECT_FALSE(shown(view.folderRow(), view));

  // The queued path lies under the harness home "/data/u", so it is shown with "~" in front and
  // the full path goes in the tooltip; it does not exist on disk, so the missing-folder warning
  // appears.
  harness.chooserAnswers.push_back(std::filesystem::path("/data/u/Documents/Redacted"));
  view.inAFolder().click();
  EXPECT_TRUE(view.inAFolder().isChecked());
  EXPECT_TRUE(shown(view.folderRow(), view));
  EXPECT_EQ(view.folderPath().fullText(), QStringLiteral("~/Documents/Redacted"));
  EXPECT_EQ(view.folderPath().toolTip(), QStringLiteral("/data/u/Documents/Redacted"));
  EXPECT_EQ(view.folderIcon().size(), QSize(16, 16));
  EXPECT_TRUE(shown(view.folderMissing(), view));
  EXPECT_EQ(view.folderMissing().palette().color(QPalette::WindowText), orangeColor());

  // Going back keeps the chosen folder on view but disables its row and button, and the warning
  // hides while no folder is in use.
  view.nextToOriginal().click();
  EXPECT_TRUE(shown(view.folderRow(), view));
  EXPECT_FALSE(view.folderRow().isEnabled());
  EXPECT_FALSE(view.chooseButton().isEnabled());
  EXPECT_FALSE(shown(view.folderMissing(), view));
}

// The view is never shown; setCurrentIndex alone does not emit activated, the user-choice signal,
// so the test emits it by hand after moving the index.
TEST(SettingsGeneralView, RetentionChoicesStoreTheirSeconds) {
  test::SettingsHarness harness;
  GeneralSettingsView view(harness.general());
  ASSERT_EQ(view.retention().count(), 3);
  // The store keeps seconds: 1 hour is 3600, 24 hours is 86400, and 7 days is 7 × 86400 = 604800.
  const std::pair<const char*, qint64> cases[] = {{"1 hour", 3600}, {"24 hours", 86400}, {"7 days", 604800}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(view.retention().itemText(i), QString::fromUtf8(cases[i].first));
    view.retention().setCurrentIndex(i);
    emit view.retention().activated(i);
    EXPECT_EQ(harness.store().integer(QStringLiteral("trayRetention")), cases[i].second);
  }
}

// Each step changes the controller and then reads the view, so the view must follow controller
// changes without being rebuilt.
TEST(SettingsGeneralView, UpdateControlsFollowTheController) {
  test::SettingsHarness harness;
  GeneralSettingsView view(harness.general());
  harness.updates().setAutomaticallyDownloads(true);
  harness.updates().setAutomaticallyChecks(false);
  // While automatic checks are off, the download box is disabled but keeps its checked value.
  EXPECT_FALSE(view.downloadAutomatically().isEnabled());
  EXPECT_TRUE(view.downloadAutomatically().isChecked()) << "its value stays";
  harness.updates().setAutomaticallyChecks(true);
  EXPECT_TRUE(view.downloadAutomatically().isEnabled());
  // Check Now stays disabled until the controller is started and the backend reports that it can
  // check.
  EXPECT_FALSE(view.checkNow().isEnabled());
  harness.updates().start();
  harness.backend().setCanCheck(true);
  EXPECT_TRUE(view.checkNow().isEnabled());
  // A last check exactly 86400 seconds before the harness clock reads as "yesterday".
  harness.backend().lastCheck = harness.now - Seconds(86400);
  harness.backend().delegate->didFinishUpdateCycle();
  EXPECT_EQ(view.lastChecked().text(), QStringLiteral("Last checked yesterday"));
  // The label text was set while the view was hidden; showing the view must then show the label.
  view.show();
  EXPECT_TRUE(shown(view.lastChecked(), view));
  EXPECT_FALSE(shown(view.noFeedLine(), view));
  EXPECT_TRUE(view.checkAutomatically().isEnabled());
}

// The backend is set up before the controller starts and before the view exists, so the view's
// first state must already reflect a missing feed, even though the backend claims both automatic
// settings are on.
TEST(SettingsGeneralView, WithoutAFeedTheAutomaticBoxesAreOffAndDisabledAndTheLineSaysWhy) {
  test::SettingsHarness harness;
  harness.backend().feed = false;
  harness.backend().checksAutomatically = true;
  harness.backend().downloadsAutomatically = true;
  harness.updates().start();
  harness.backend().setCanCheck(true);
  GeneralSettingsView view(harness.general());
  view.show();
  for (QCheckBox* box : {&view.checkAutomatically(), &view.downloadAutomatically()}) {
    EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    EXPECT_FALSE(box->isEnabled()) << box->text().toStdString();
  }
  EXPECT_TRUE(shown(view.noFeedLine(), view));
  EXPECT_EQ(view.noFeedLine().text(), UpdateTexts::noFeed());
  EXPECT_TRUE(view.checkNow().isEnabled());  // it answers with the same line
  // The view is resized to its height for the current width so the grab holds the whole page; the
  // image goes to the build folder for inspection.
  view.resize(view.width(), view.heightForWidth(view.width()));
  view.grab().save(QStringLiteral(VELQUIN_BUILD_DIR "/settings-general-no-feed.png"));
}

TEST(SettingsGeneralView, ApprovalRowShowsWhileTheItemWaitsForApproval) {
  test::SettingsHarness harness;
  // requiresApproval counts as on for the box, and it is the only state shown here that brings up
  // the approval row.
  harness.fakeLogin().state = LoginItemStatus::requiresApproval;
  GeneralSettingsView view(harness.general());
  view.show();
  EXPECT_TRUE(view.launchAtLogin().isChecked());
  EXPECT_TRUE(shown(view.approvalRow(), view));
  // findChild returns the first QLabel under the row; the test takes it to be the row's text.
  EXPECT_TRUE(view.approvalRow().findChild<QLabel*>()->text() ==
              QStringLiteral("Allow Velquin in Settings to start it at login."));
  // The click calls unregisterItem on the fake, which sets notRegistered, so both the box and the
  // row clear.
  view.launchAtLogin().click();
  EXPECT_FALSE(view.launchAtLogin().isChecked());
  EXPECT_FALSE(shown(view.approvalRow(), view));
}

// A plain file at config/autostart stands where the real login item service needs a folder, so
// enabling fails with the system's "Not a directory" text.
TEST(SettingsGeneralView, AnAutostartFileInPlaceOfTheFolderShowsTheReasonInOrangeAndSurvivesClosing) {
  QTemporaryDir temp;
  QDir().mkpath(temp.path() + QStringLiteral("/config"));
  QFile blocker(temp.path() + QStringLiteral("/config/autostart"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The real service is given a config folder, a list with one data folder and a program path, all
  // inside the temporary folder, so the test never touches the user's own configuration.
  LoginItemService login({temp.path() + QStringLiteral("/config"), {temp.path() + QStringLiteral("/xdg")},
                          temp.path() + QStringLiteral("/Velquin Test/velquin")});
  test::SettingsHarness harness(&login);
  GeneralSettingsView view(harness.general());
  view.show();
  view.launchAtLogin().click();
  EXPECT_FALSE(view.launchAtLogin().isChecked());
  EXPECT_TRUE(shown(view.loginError(), view));
  EXPECT_EQ(view.loginError().text(), QStringLiteral("Couldn't change it: Not a directory"));
  // The error comes from the system, so it is shown as plain text and is never read as markup.
  EXPECT_EQ(view.loginError().textFormat(), Qt::PlainText);
  EXPECT_EQ(view.loginError().palette().color(QPalette::WindowText), orangeColor());
  // Hiding and showing again must not clear the error; only a later successful change does.
  view.hide();
  view.show();
  EXPECT_TRUE(shown(view.loginError(), view));

  // With the blocking file gone, the same click succeeds and the error row hides.
  QFile::remove(blocker.fileName());
  view.launchAtLogin().click();
  EXPECT_TRUE(view.launchAtLogin().isChecked());
  EXPECT_FALSE(shown(view.loginError(), view));
}

// The detection page has a fixed size of 500 × 460, and a term that looks like markup checks that
// every place showing the term shows it literally.
TEST(SettingsDetectionView, TermsShowVerbatimWithRemoveButtonsAndTheEmptyNoteReturns) {
  test::SettingsHarness harness;
  DetectionSettingsView view(harness.detection());
  view.show();
  EXPECT_EQ(view.size(), QSize(500, 460));
  EXPECT_TRUE(shown(view.emptyNote(), view));
  EXPECT_EQ(view.emptyNote().text(), QStringLiteral("No terms yet."));

  type(view.newTermField(), QStringLiteral("<b>x</b>"));
  EXPECT_TRUE(view.addButton().isEnabled());
  // Return adds the term just as the Add button would and empties the field for the next one.
  QTest::keyClick(&view.newTermField(), Qt::Key_Return);
  EXPECT_TRUE(view.newTermField().text().isEmpty());
  ASSERT_EQ(view.termLabels().size(), 1);
  EXPECT_EQ(view.termLabels()[0]->text(), QStringLiteral("<b>x</b>"));
  EXPECT_EQ(view.termLabels()[0]->textFormat(), Qt::PlainText);
  QToolButton* remove = view.removeButtons()[0];
  EXPECT_EQ(remove->accessibleName(), QStringLiteral("Remove <b>x</b>"));
  // The tooltip text is escaped, because Qt renders tooltip text that looks like markup as rich
  // text; the escaped form makes the tooltip show the literal characters.
  EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove &lt;b&gt;x&lt;/b&gt;"));
  EXPECT_TRUE(remove->autoRaise());
  EXPECT_FALSE(shown(view.emptyNote(), view));

  remove->click();
  // The removed row is deleted through deferred deletion, so the pending DeferredDelete events
  // must run before the term list and the empty note reflect the removal.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(view.termLabels().isEmpty());
  EXPECT_TRUE(shown(view.emptyNote(), view));
}

// The expectations show that a single letter, blanks only, and a copy of the stored term that
// differs only in case or accents are all refused, and Return then leaves both the field text and
// the term count untouched.
TEST(SettingsDetectionView, AnUnacceptableTermKeepsAddDimmedAndReturnDoesNothing) {
  test::SettingsHarness harness;
  harness.settings().setCustomTerms({QStringLiteral("Acme Spa")});
  DetectionSettingsView view(harness.detection());
  for (const char* typed : {"a", "   ", "ACME SPA", "Acmé Spa"}) {
    view.newTermField().clear();
    type(view.newTermField(), QString::fromUtf8(typed));
    EXPECT_FALSE(view.addButton().isEnabled()) << typed;
    QTest::keyClick(&view.newTermField(), Qt::Key_Return);
    EXPECT_EQ(view.newTermField().text(), QString::fromUtf8(typed));
    EXPECT_EQ(view.termLabels().size(), 1);
  }
}

// Twenty-five terms overflow the list, but the page keeps its fixed size and the list scrolls
// instead; processing events lets the layout settle before the scroll range is read.
TEST(SettingsDetectionView, ManyTermsScrollInsideAFixedSize) {
  test::SettingsHarness harness;
  QStringList terms;
  for (int i = 1; i <= 25; ++i) terms << QStringLiteral("Client %1").arg(i);
  harness.settings().setCustomTerms(terms);
  DetectionSettingsView view(harness.detection());
  view.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(view.size(), QSize(500, 460));
  EXPECT_EQ(view.termLabels().size(), 25);
  EXPECT_GT(view.termsArea().verticalScrollBar()->maximum(), 0);
}

// The length check keeps the term long enough to force shortening if its text is ever edited.
TEST(SettingsDetectionView, ALongTermIsShortenedAndEveryRemoveButtonStaysInSight) {
  const QString longTerm =
      QStringLiteral("Studio Legale Associato Rossi Bianchi e Verdi, Avvocati e Commercialisti, Milano");
  ASSERT_EQ(longTerm.size(), 80);
  test::SettingsHarness harness;
  harness.settings().setCustomTerms({QStringLiteral("Acme"), longTerm, QStringLiteral("Beta")});
  DetectionSettingsView view(harness.detection());
  view.show();
  QCoreApplication::processEvents();

  QWidget* viewport = view.termsArea().viewport();
  for (QToolButton* remove : view.removeButtons()) {
    // The button's top-left corner is mapped into viewport coordinates and combined with its size,
    // so the rectangle can be compared with the viewport's own rectangle.
    const QRect inViewport(remove->mapTo(viewport, QPoint(0, 0)), remove->size());
    EXPECT_TRUE(remove->isVisible());
    EXPECT_TRUE(viewport->rect().contains(inViewport)) << inViewport.x() << "," << inViewport.y();
  }
  const QLabel* label = view.termLabels()[1];
  EXPECT_EQ(label->toolTip(), longTerm);
  EXPECT_NE(label->text(), longTerm);
  // U+2026 is the ellipsis character put in place of the cut middle, while the tooltip keeps the
  // full term.
  EXPECT_TRUE(label->text().contains(QChar(0x2026)));
  // The label's right edge, mapped into the viewport, must not pass the left edge of its own
  // remove button.
  EXPECT_LE(label->mapTo(viewport, QPoint(label->width(), 0)).x(), view.removeButtons()[1]->mapTo(viewport, QPoint(0, 0)).x());

  view.grab().save(QStringLiteral(VELQUIN_BUILD_DIR "/settings-detection-long-term.png"));
  // A real mouse click on the second button must remove only that term and keep the order of the
  // others.
  QTest::mouseClick(view.removeButtons()[1], Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(harness.settings().customTerms(), QStringList({QStringLiteral("Acme"), QStringLiteral("Beta")}));
}

// resizedGeometry keeps x and y and takes the new size; for example, (100, 50, 500, 600) with size
// 500 × 460 gives (100, 50, 500, 460). A zero or negative width or height gives no geometry at
// all.
TEST(SettingsWindow, ResizedGeometryKeepsTheTopLeftCorner) {
  const QRect current(100, 50, 500, 600);
  EXPECT_EQ(resizedGeometry(current, QSize(500, 460)), QRect(100, 50, 500, 460));
  EXPECT_EQ(resizedGeometry(current, QSize(640, 700)), QRect(100, 50, 640, 700));
  EXPECT_EQ(resizedGeometry(current, QSize(0, 460)), std::nullopt);
  EXPECT_EQ(resizedGeometry(current, QSize(500, 0)), std::nullopt);
  EXPECT_EQ(resizedGeometry(current, QSize(-1, -1)), std::nullopt);
}

// The last argument of fittedSize, 12, is the scroll bar width.
TEST(SettingsWindow, APageTallerThanTheScreenIsCutToItAndScrolls) {
  const QRect small(0, 0, 1024, 600);
  const QMargins none;
  const QMargins titleBar(1, 28, 1, 1);
  const struct {
    QSize preferred;
    QRect available;
    QMargins frame;
    QSize fitted;
  } cases[] = {
      {QSize(500, 460), small, none, QSize(500, 460)},
      {QSize(500, 641), small, none, QSize(512, 600)},
      {QSize(500, 641), QRect(0, 24, 1024, 576), titleBar, QSize(512, 547)},
      {QSize(500, 600), small, none, QSize(500, 600)},
      {QSize(1100, 300), small, none, QSize(1024, 300)},
      {QSize(500, 641), QRect(), none, QSize(500, 641)},
  };
  // Traced: 500 × 641 on a 600-high area is cut to 600 and widened by 12 to 512 for the scroll
  // bar. With a 28 + 1 frame on a 576-high area, the height becomes 576 − 29 = 547. A page exactly
  // 600 high fits and is unchanged. A 1100-wide page is cut to 1024 with no scroll bar added. An
  // empty area leaves the preferred size unchanged.
  for (const auto& c : cases) {
    // Streaming the preferred height names the failing case.
    EXPECT_EQ(fittedSize(c.preferred, c.available, c.frame, 12), c.fitted) << c.preferred.height();
  }
}

// Before any show, the title follows the general tab.
TEST(SettingsWindow, ATabGivenWhileHiddenIsSelectedAndSizedThenTheWindowShows) {
  test::SettingsHarness harness;
  SettingsWindowController controller(new GeneralSettingsView(harness.general()),
                                      new DetectionSettingsView(harness.detection()));
  EXPECT_FALSE(controller.toolBar().isMovable());
  EXPECT_EQ(controller.toolBar().toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  EXPECT_EQ(controller.window().windowTitle(), QStringLiteral("General"));
  EXPECT_FALSE(controller.tabAction(SettingsWindowController::Tab::general).icon().isNull());
  // show with a tab selects it and sizes the hidden window at once, without animation, but the
  // window itself only appears on the next turn of the event loop.
  controller.show(SettingsWindowController::Tab::detection);
  EXPECT_EQ(controller.window().windowTitle(), QStringLiteral("Detection"));
  EXPECT_TRUE(controller.tabAction(SettingsWindowController::Tab::detection).isChecked());
  EXPECT_FALSE(controller.tabAction(SettingsWindowController::Tab::general).isChecked());
  EXPECT_EQ(controller.window().size(), controller.preferredSize(SettingsWindowController::Tab::detection));
  EXPECT_FALSE(controller.window().isVisible()) << "shown at the next turn of the event loop";
  QCoreApplication::processEvents();
  EXPECT_TRUE(controller.window().isVisible());
  controller.window().close();
  EXPECT_FALSE(controller.window().isVisible());
  // show with no tab reopens on the tab that was selected last.
  controller.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(controller.window().isVisible());
  EXPECT_EQ(controller.selectedTab(), SettingsWindowController::Tab::detection);
}

// Each tab's page fills the window without an outer scroll bar when it fits: the
// stacked pages take the shown page's height, not the tallest page's.
TEST(SettingsWindow, EachTabFitsItsOwnPageWithoutAScrollBar) {
  test::SettingsHarness harness;
  auto* general = new GeneralSettingsView(harness.general());
  auto* detection = new DetectionSettingsView(harness.detection());
  SettingsWindowController controller(general, detection);
  // The window's first scroll area, which holds the stacked pages.
  auto* scroll = controller.window().findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  // The real primary screen is used; the assertion below skips any case whose page could not fit
  // it.
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    SettingsWindowController::Tab tab;
    QWidget* page;
  } cases[] = {{SettingsWindowController::Tab::detection, detection},
               {SettingsWindowController::Tab::general, general},
               {SettingsWindowController::Tab::detection, detection}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.tab));
    controller.show(c.tab);
    const QSize preferred = controller.preferredSize(c.tab);
    ASSERT_LE(preferred.height(), available.height()) << "the page fits the screen";
    // A shown window takes the new size in a short animation.
    ASSERT_TRUE(test::runEventsUntil([&] { return controller.window().size() == preferred; }));
    // One more pass lets the layout that follows the last resize settle before the scroll bar is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    // Page, stack and viewport all share one height, so there is neither a scroll bar nor a blank
    // band.
    EXPECT_EQ(c.page->height(), scroll->viewport()->height());
    EXPECT_EQ(scroll->widget()->height(), scroll->viewport()->height());
  }
  controller.window().grab().save(QStringLiteral(VELQUIN_BUILD_DIR "/settings-window-detection.png"));
}

}  // namespace
}  // namespace velquin
