// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "app/core/LogCategories.h"
#include "support/ZoneWorld.h"
#include "tests/app/support/ReviewFixtures.h"

namespace velquin {
namespace {

using Kind = NotchPhase::Kind;
using test::FakePanel;

// Bit flags for the controller's three tasks. Each has its own bit so Row::cancelled and the
// computed masks can be combined with |.
enum Slot { pendingSlot = 1, hoverSlot = 2, watchSlot = 4 };
// The frame a row expects the panel to have applied last. Frame::unchanged skips the frame check.
enum class Frame { zone, expanded, review, ears, tray, unchanged };

class ZoneTransitions : public test::ZoneWorld {
 public:
  NotchPanelController& zone() { return *zones.front(); }
  FakePanel& panel() { return *panels.front(); }

  std::filesystem::path file(const std::string& name) { return dataFolder() / name; }

  // Scripts a one-page text document whose page text holds `findings` copies of the same email
  // finding. The default of 1 produces the "1 finding" log line.
  void readable(const std::string& name, int findings = 1) {
    std::vector<Finding> found;
    for (int i = 0; i < findings; ++i)
      found.push_back(testing::finding(DetectionCategory::email, QStringLiteral("a@b.it")));
    // The map is keyed by the same path that urls() hands to drop, so the analyze closure finds
    // this script.
    pipeline.analyses[file(name)].document = testing::document(
        QString::fromStdString(file(name).string()), SupportedFileKind::text,
        {testing::PageSpec{QStringLiteral("a@b.it"), found}});
  }
  void unreadable(const std::string& name) {
    // Only an error is stored. The analyze closure forwards the error because no document is set.
    pipeline.analyses[file(name)].error = std::make_exception_ptr(AnalysisError::unreadable());
  }
  QList<QUrl> urls(std::initializer_list<std::string> names) {
    QList<QUrl> list;
    for (const std::string& name : names)
      list << QUrl::fromLocalFile(QString::fromStdString(file(name).string()));
    return list;
  }
  Pile::Item pileItem(const std::string& name, bool screenshot = false) {
    // Each item gets a fresh random id. The third field takes `screenshot`.
    return Pile::Item{Uuid::random(), file(name), screenshot, false};
  }

  ScreenRect frameOf(Frame frame) const {
    const NotchGeometry& g = zones.front()->geometry();
    switch (frame) {
      case Frame::zone: return g.zone();
      case Frame::expanded: return g.expandedFrame();
      case Frame::review: return g.reviewFrame();
      case Frame::ears: return g.earsFrame();
      case Frame::tray: return g.trayFrame();
      case Frame::unchanged: break;
    }
    // Frame::unchanged yields an empty rect, which the test loop never compares.
    return {};
  }
};

// One line of the phase table. `arrange` reaches the starting phase and `act` performs the event.
// The remaining fields give the expected phase, last frame, catcher opacity, front state, newly
// cancelled task slots and the exact notch log lines written by `act`.
struct Row {
  const char* from;
  std::function<void(ZoneTransitions&)> arrange;
  const char* event;
  std::function<void(ZoneTransitions&)> act;
  Kind to;
  Frame frame;
  double opacity;
  bool inFront;
  int cancelled;  // the slots whose task the event cancelled
  // These are compared as a whole list against the captured notch logs, so order and count both
  // matter.
  QStringList logs;
};

void toArmed(ZoneTransitions& w) { w.zones.front()->setFileDragActive(true); }
void toHovering(ZoneTransitions& w) {
  toArmed(w);
  w.zones.front()->dragEntered();
}
// settle is called after the entry is added, so each arrangement ends with the zone having been
// settled on a tray that has entries.
void withTray(ZoneTransitions& w) { w.addTrayEntry("old"); w.zones.front()->settle(); }
void toTray(ZoneTransitions& w) {
  withTray(w);
  w.zones.front()->mouseDown();
}
void toPeek(ZoneTransitions& w) {
  withTray(w);
  // The pointer is put inside the zone, and hover is held 0.2 s, longer than the 0.15 s that
  // produces a peek.
  w.pointer.at = ZoneTransitions::centre(w.zones.front()->geometry().zone());
  w.zones.front()->hoverChanged(true);
  w.run(0.2);
}
void toOffer(ZoneTransitions& w) {
  w.zones.front()->offer(ScreenshotOffer::file(w.file("Screenshot.png")));
}
void toCollecting(ZoneTransitions& w) {
  // A real pile item, so the zone sees a non-empty pile after settle.
  w.pile.add(w.pileItem("waiting.txt"));
  w.zones.front()->settle();
}
void toPile(ZoneTransitions& w) {
  toCollecting(w);
  w.zones.front()->mouseDown();
}
void toWorking(ZoneTransitions& w) {
  w.readable("a.txt");
  // The file is scripted readable before the drop, so the analysis answers with a document.
  w.zones.front()->drop(w.urls({"a.txt"}));
}
void toReview(ZoneTransitions& w) {
  toWorking(w);
  // 0.6 s passes the pipeline's 0.5 s delay, so the analysis has answered.
  w.run(0.6);
}
void toRejected(ZoneTransitions& w) {
  toHovering(w);
  // The .xyz file has no script and is expected to be refused, giving the rejected phase.
  w.zones.front()->drop(w.urls({"notes.xyz"}));
}
void toFailed(ZoneTransitions& w) {
  w.unreadable("bad.txt");
  w.zones.front()->drop(w.urls({"bad.txt"}));
  // The scripted error arrives after the 0.5 s delay, which 0.6 s covers.
  w.run(0.6);
}
void nothing(ZoneTransitions&) {}

void dragEnters(ZoneTransitions& w) {
  // The drag is entered only when the zone says it accepts drops. Rows for working, review,
  // rejected and failed therefore expect no phase change, no log and nothing cancelled.
  if (w.zones.front()->shouldAcceptDrop()) w.zones.front()->dragEntered();
}
void dropText(ZoneTransitions& w) {
  w.readable("drop.txt");
  // One readable file plus one unsupported one gives the log "1 accepted, 1 not supported".
  w.zones.front()->drop(w.urls({"drop.txt", "notes.xyz"}));
}

const QString entered = QStringLiteral("Drag entered the zone");

const std::vector<Row>& rows() {
  // Built once on first use. The lambdas take the fixture by auto&, and every row runs against a
  // freshly rebuilt zone.
  static const std::vector<Row> table = {
      {"new zone", nothing, "creation", nothing, Kind::idle, Frame::zone, 0.02, false, 0, {}},
      {"idle", nothing, "file drag starts", toArmed, Kind::armed, Frame::zone, 1, true, 0, {}},
      {"armed", toArmed, "file drag ends", [](auto& w) { w.zones.front()->setFileDragActive(false); },
       Kind::idle, Frame::zone, 1, true, pendingSlot | hoverSlot | watchSlot, {}},
      {"hovering", toHovering, "file drag ends",
       [](auto& w) { w.zones.front()->setFileDragActive(false); }, Kind::idle, Frame::expanded, 1,
       true, pendingSlot | hoverSlot | watchSlot, {}},
      {"idle", nothing, "drag enters", dragEnters, Kind::hovering, Frame::expanded, 1, true,
       pendingSlot | hoverSlot | watchSlot, {entered}},
      {"collecting", toCollecting, "drag enters", dragEnters, Kind::hovering, Frame::expanded, 1,
       true, pendingSlot | hoverSlot | watchSlot, {entered}},
      {"pile", toPile, "drag enters", dragEnters, Kind::hovering, Frame::expanded, 1, true,
       pendingSlot | hoverSlot | watchSlot, {entered}},
      {"peek", toPeek, "drag enters", dragEnters, Kind::hovering, Frame::expanded, 1, true,
       pendingSlot | hoverSlot | watchSlot, {entered}},
      {"tray", toTray, "drag enters", dragEnters, Kind::hovering, Frame::tray, 1, true,
       pendingSlot | hoverSlot | watchSlot, {entered}},
      {"offer", toOffer, "drag enters", dragEnters, Kind::hovering, Frame::expanded, 1, true,
       pendingSlot | hoverSlot | watchSlot, {entered}},
      {"hovering", toHovering, "drag leaves", [](auto& w) { w.zones.front()->dragExited(); },
       Kind::armed, Frame::expanded, 1, true, pendingSlot | hoverSlot | watchSlot,
       {QStringLiteral("Drag left the zone")}},
      {"working", toWorking, "drag enters", dragEnters, Kind::working, Frame::expanded, 1, true, 0,
       {}},
      {"review", toReview, "drag enters", dragEnters, Kind::review, Frame::review, 1, true, 0, {}},
      {"rejected", toRejected, "drag enters", dragEnters, Kind::rejected, Frame::expanded, 1, true,
       0, {}},
      {"failed", toFailed, "drag enters", dragEnters, Kind::failed, Frame::expanded, 1, true, 0, {}},
      {"hovering", toHovering, "drop of unsupported files",
       [](auto& w) { w.zones.front()->drop(w.urls({"notes.xyz"})); }, Kind::rejected,
       Frame::expanded, 1, true, pendingSlot, {QStringLiteral("Drop: 0 accepted, 1 not supported")}},
      {"collecting", toCollecting, "drop while the pile holds items", dropText, Kind::pile,
       Frame::expanded, 1, true, pendingSlot | hoverSlot,
       {QStringLiteral("Drop: 1 accepted, 1 not supported")}},
      {"hovering", toHovering, "drop with an empty pile", dropText, Kind::working, Frame::expanded,
       1, true, pendingSlot | hoverSlot | watchSlot,
       {QStringLiteral("Drop: 1 accepted, 1 not supported")}},
      {"idle with tray entries", withTray, "pointer rests 0.15 s", toPeek, Kind::peek, Frame::ears,
       0.02, true, 0, {}},
      {"idle with tray entries", withTray, "click", [](auto& w) { w.zones.front()->mouseDown(); },
       Kind::tray, Frame::tray, 1, true, pendingSlot, {}},
      {"peek", toPeek, "click", [](auto& w) { w.zones.front()->mouseDown(); }, Kind::tray,
       Frame::tray, 1, true, pendingSlot | hoverSlot | watchSlot, {}},
      {"collecting", toCollecting, "click", [](auto& w) { w.zones.front()->mouseDown(); },
       Kind::pile, Frame::expanded, 1, true, pendingSlot | hoverSlot, {}},
      {"armed, tray has entries", [](auto& w) { withTray(w); toArmed(w); }, "tray shortcut",
       [](auto& w) { w.zones.front()->toggleTray(); }, Kind::tray, Frame::tray, 1, true,
       pendingSlot | hoverSlot, {}},
      {"idle, tray empty", nothing, "tray shortcut", [](auto& w) { w.zones.front()->toggleTray(); },
       Kind::idle, Frame::zone, 0.02, false, 0, {}},
      {"tray", toTray, "tray shortcut", [](auto& w) { w.zones.front()->toggleTray(); }, Kind::idle,
       Frame::tray, 1, true, pendingSlot | hoverSlot | watchSlot, {}},
      {"review", toReview, "tray shortcut", [](auto& w) { w.zones.front()->toggleTray(); },
       Kind::review, Frame::review, 1, true, 0, {}},
      {"idle", nothing, "a screenshot, pile empty",
       [](auto& w) { toOffer(w); }, Kind::offer, Frame::expanded, 1, true, pendingSlot | hoverSlot,
       {QStringLiteral("Offering to redact a screenshot")}},
      {"review", toReview, "a screenshot, pile empty", [](auto& w) { toOffer(w); }, Kind::review,
       Frame::review, 1, true, 0, {}},
      {"idle", toCollecting, "a screenshot joined the pile",
       [](auto& w) { w.zones.front()->showPile(2); }, Kind::pile, Frame::expanded, 1, true,
       pendingSlot | hoverSlot, {}},
      {"offer", toOffer, "Not now",
       [](auto& w) { w.zones.front()->model().onOfferChoice(NotchModel::OfferChoice::dismiss); },
       Kind::idle, Frame::expanded, 1, true, pendingSlot | hoverSlot | watchSlot, {}},
      {"offer", toOffer, "Take More",
       [](auto& w) { w.zones.front()->model().onOfferChoice(NotchModel::OfferChoice::takeMore); },
       Kind::pile, Frame::expanded, 1, true, pendingSlot | hoverSlot | watchSlot,
       {QStringLiteral("Collecting screenshots")}},
      {"offer", toOffer, "Redact",
       [](auto& w) { w.zones.front()->model().onOfferChoice(NotchModel::OfferChoice::redact); },
       Kind::working, Frame::expanded, 1, true, pendingSlot | hoverSlot | watchSlot, {}},
      {"pile", toPile, "Redact on the pile card",
       [](auto& w) { w.zones.front()->model().onPileChoice(true); }, Kind::working,
       Frame::expanded, 1, true, pendingSlot | hoverSlot | watchSlot, {}},
      {"pile", toPile, "Discard on the pile card",
       [](auto& w) { w.zones.front()->model().onPileChoice(false); }, Kind::idle, Frame::expanded,
       1, true, pendingSlot | hoverSlot | watchSlot, {QStringLiteral("Pile discarded")}},
      {"offer", toOffer, "pointer away after the minimum", [](auto& w) { w.run(8.1); }, Kind::idle,
       Frame::expanded, 1, true, pendingSlot | hoverSlot | watchSlot, {}},
      {"working", toWorking, "analysis done", [](auto& w) { w.run(0.6); }, Kind::review,
       Frame::review, 1, true, 0, {QStringLiteral("Analysis: 1 finding in 1 file(s)")}},
      {"review", toReview, "Cancel", [](auto& w) { w.zones.front()->model().review()->cancel(); },
       Kind::idle, Frame::review, 1, true, pendingSlot | hoverSlot | watchSlot,
       {QStringLiteral("Review cancelled")}},
      {"review", toReview, "Redact", [](auto& w) {
         // The redact closure takes pipeline.outcomes.front() and pops it, so an outcome must be
         // queued before redact is called.
         w.pipeline.outcomes.push_back({Uuid::random(), QStringLiteral("1 item redacted")});
         w.zones.front()->model().review()->redact();
       },
       Kind::working, Frame::review, 1, true, pendingSlot,
       {QStringLiteral("Redact: 1 of 1 finding in 1 file(s)")}},
      {"rejected", toRejected, "the timed collapse fires", [](auto& w) { w.run(1.6); }, Kind::armed,
       Frame::expanded, 1, true, pendingSlot | hoverSlot | watchSlot, {}},
      {"idle", nothing, "the geometry changes",
       [](auto& w) {
         // A 1000-wide screen recentres the 180-wide pill at x = (1000 − 180) / 2 = 410, which the
         // expected log line shows.
         w.zones.front()->update(NotchGeometry(ScreenRect{0, 0, 1000, 600}, 0, std::nullopt, std::nullopt));
       },
       Kind::idle, Frame::zone, 0.02, false, 0, {QStringLiteral("Zone moved: (410, -600, 180, 32)")}},
      {"review", toReview, "the geometry changes",
       [](auto& w) {
         // The same move during review must keep the review phase and the review frame, and write
         // the same log line.
         w.zones.front()->update(NotchGeometry(ScreenRect{0, 0, 1000, 600}, 0, std::nullopt, std::nullopt));
       },
       Kind::review, Frame::review, 1, true, 0, {QStringLiteral("Zone moved: (410, -600, 180, 32)")}},
      {"idle with tray entries", withTray, "the tray's list changes",
       [](auto& w) { w.zones.front()->settle(); }, Kind::idle, Frame::zone, 0.02, true, 0, {}},
      {"idle", nothing, "the pile gains items", toCollecting, Kind::collecting, Frame::ears, 1, true,
       0, {}},
      {"hovering", toHovering, "the delayed step of the collapse",
       [](auto& w) { w.zones.front()->dragExited(); w.run(0.38); }, Kind::armed, Frame::zone, 1,
       true, pendingSlot | hoverSlot | watchSlot, {QStringLiteral("Drag left the zone")}},
  };
  return table;
}

TEST_F(ZoneTransitions, EveryLineOfThePhaseTable) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(std::string(row.from) + " / " + row.event);
    // zones is cleared before panels because each panel is owned by its controller. Clearing
    // panels drops the stale pointers so panel() reaches the new zone's panel.
    zones.clear();
    panels.clear();
    pile.takeAll();
    // The pointer is moved far away so no row starts with the pointer inside a zone.
    pointer.at = {-10000, -10000};
    while (!tray->list().entries().empty()) tray->remove(tray->list().entries().front());
    makeZone(pill());
    row.arrange(*this);
    // The tasks are read after arrange. Their cancel state is captured here, so only cancellations
    // caused by act are counted.
    Task pending = zone().pending();
    Task hover = zone().hoverDelay();
    Task watch = zone().pointerWatch();
    const bool wasCancelled[3] = {pending.isCancelled(), hover.isCancelled(), watch.isCancelled()};
    // Cleared after arrange, so only the lines act writes are compared with row.logs.
    logs.clear();
    row.act(*this);

    EXPECT_EQ(zone().model().phase().kind(), row.to);
    if (row.frame != Frame::unchanged) {
      ASSERT_FALSE(panel().frames.empty());
      const ScreenRect expected = frameOf(row.frame);
      const ScreenRect& last = panel().frames.back();
      // On failure the actual frame is streamed, since ScreenRect is compared only with ==.
      EXPECT_TRUE(last == expected) << last.x << "," << last.y << "," << last.width << ","
                                    << last.height;
    }
    EXPECT_DOUBLE_EQ(panel().opacity, row.opacity);
    EXPECT_EQ(panel().inFront, row.inFront);
    // A slot counts as cancelled only if its task went from not cancelled to cancelled during act.
    const int cancelled = (!wasCancelled[0] && pending.isCancelled() ? pendingSlot : 0) |
                          (!wasCancelled[1] && hover.isCancelled() ? hoverSlot : 0) |
                          (!wasCancelled[2] && watch.isCancelled() ? watchSlot : 0);
    // Slots whose task had not finished.
    const int running = (pending.isFinished() ? 0 : pendingSlot) |
                        (hover.isFinished() ? 0 : hoverSlot) | (watch.isFinished() ? 0 : watchSlot);
    // Cancellation is compared only for unfinished tasks. For example, if the hover task already
    // finished, a row listing pendingSlot | hoverSlot | watchSlot is checked only on pending and
    // watch.
    EXPECT_EQ(cancelled & running, row.cancelled & running);
    EXPECT_EQ(logs.texts(QStringLiteral("notch")), row.logs);
  }
}

}  // namespace
}  // namespace velquin
