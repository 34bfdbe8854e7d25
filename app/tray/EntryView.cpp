// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/EntryView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

#include "app/core/PathText.h"
#include "app/theme/ElidedText.h"
#include "app/theme/GlyphButton.h"
#include "app/theme/Glyphs.h"
#include "app/theme/PillButton.h"
#include "app/theme/Theme.h"
#include "app/tray/TrayTexts.h"

namespace velquin {
namespace {

// How long a Copy button keeps its copied title, in seconds.
constexpr double copiedSeconds = 1.4;
// Used for the gap between the cards and as the button row's first, design gap in fitButtonRow.
constexpr int rowSpacing = 8;

// The arrow between the two cards, level with their middle.
class ArrowMark final : public QWidget {
 public:
  explicit ArrowMark(QWidget* parent) : QWidget(parent) {
    setFixedSize(16, 38 + 16);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGlyph(painter, Glyph::arrowRight, QRectF(1.5, 38, 13, 13), white(0.3));
  }
};

// A pointer to member picks the original or the redacted picture. An entry with no thumbnails yet
// gets a null image, which the card shows as its spinner.
QImage thumbnail(const Tray& tray, const Uuid& id, QImage Tray::Thumbnails::*which) {
  const auto found = tray.thumbnails().find(id);
  return found == tray.thumbnails().end() ? QImage() : found->second.*which;
}

}  // namespace

EntryView::EntryView(Tray& tray, TrayEntry entry, bool spit, std::optional<QPointF> mouth,
                     bool showsDragSource, std::function<void(bool)> onDragChange,
                     EntryViewServices services, QWidget* space, QWidget* parent)
    : QWidget(parent),
      tray_(tray),
      entry_(std::move(entry)),
      spit_(spit),
      mouth_(mouth),
      showsDragSource_(showsDragSource),
      onDragChange_(std::move(onDragChange)),
      services_(services) {
  // Both cards share the view's scheduler, motion preference and drag starter.
  const FileCardServices cardServices{services.scheduler, services.motion, services.dragStarter};
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* cards = new QHBoxLayout;
  cards->setSpacing(rowSpacing);
  cards->addStretch(1);
  // For a spit entry, the original's labels fade in after 0.25 s and the copy's after 0.3 s. A
  // delay of 0 shows them at once.
  originalCard_ = new FileCard(cardServices, space, spit ? 0.25 : 0, this);
  redactedCard_ = new FileCard(cardServices, space, spit ? 0.3 : 0, this);
  redactedCard_->setObjectName(QStringLiteral("trayRedactedCard"));
  cards->addWidget(originalCard_, 0, Qt::AlignTop);
  cards->addWidget(new ArrowMark(this), 0, Qt::AlignTop);
  cards->addWidget(redactedCard_, 0, Qt::AlignTop);
  cards->addStretch(1);
  column->addLayout(cards);

  column->addSpacing(8);
  summary_ = new ElidedText(designFont(12, QFont::Medium), white(0.75), 1, this);
  notes_ = new ElidedText(designFont(11), white(0.5), 1, this);
  column->addWidget(summary_, 0, Qt::AlignHCenter);
  column->addSpacing(2);
  column->addWidget(notes_, 0, Qt::AlignHCenter);
  // May shrink below its 8 px: the stack is taller than the tray with a notes line.
  column->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));

  auto* buttons = new QHBoxLayout;
  buttonRow_ = buttons;
  buttons->setSpacing(rowSpacing);
  // The titles start empty; refresh, through updateTitles, sets them and fits the row.
  copy_ = new PillButton(QString(), {.prominent = true, .compact = true}, this);
  copyAll_ = new PillButton(QString(), {.prominent = false, .compact = true}, this);
  reveal_ = new PillButton(QString(), {.prominent = false, .compact = true}, this);
  remove_ = new PillButton(QString(), {.prominent = false, .compact = true}, this);
  for (PillButton* button : {copy_, copyAll_, reveal_, remove_}) buttons->addWidget(button);
  buttons->addStretch(1);

  pager_ = new QWidget(this);
  auto* pagerRow = new QHBoxLayout(pager_);
  pagerRow->setContentsMargins(0, 0, 0, 0);
  pagerRow->setSpacing(4);
  previous_ = new GlyphButton(Glyph::chevronLeft, 12, white(0.7), pager_);
  next_ = new GlyphButton(Glyph::chevronRight, 12, white(0.7), pager_);
  pagerLabel_ = new QLabel(pager_);
  pagerLabel_->setTextFormat(Qt::PlainText);
  pagerLabel_->setFont(designFont(12, QFont::DemiBold));
  QPalette palette = pagerLabel_->palette();
  palette.setColor(QPalette::WindowText, white(0.7));
  pagerLabel_->setPalette(palette);
  pagerRow->addWidget(previous_);
  pagerRow->addWidget(pagerLabel_);
  pagerRow->addWidget(next_);
  buttons->addWidget(pager_);
  column->addLayout(buttons);

  // Copy and Copy All share copy(); the member pointer picks which title flag to raise.
  connect(copy_, &QAbstractButton::clicked, this, [this] { copy({entry_}, &EntryView::copied_); });
  // members_ is the list read at the last refresh, not the tray's current groups.
  connect(copyAll_, &QAbstractButton::clicked, this, [this] { copy(members_, &EntryView::copiedAll_); });
  connect(reveal_, &QAbstractButton::clicked, this,
          [this] { services_.revealer.reveal({entry_.redacted}); });
  connect(remove_, &QAbstractButton::clicked, this, [this] { tray_.remove(entry_); });
  connect(previous_, &QAbstractButton::clicked, this, [this] { tray_.moveSelection(-1); });
  connect(next_, &QAbstractButton::clicked, this, [this] { tray_.moveSelection(1); });

  originalCard_->setName(shownFileName(entry_.original));
  originalCard_->setCaption(TrayTexts::originalCaption());
  redactedCard_->setName(shownFileName(entry_.redacted));
  // The line is shortened in its middle; its tooltip keeps the notes whole (a
  // folder's path among them).
  const QString notes = TrayTexts::notesLine(entry_.details).value_or(QString());
  notes_->setText(notes);
  notes_->setToolTip(notes);
  notes_->setVisible(!entry_.details.empty());
  refresh();
}

void EntryView::refresh() {
  // Batch members are re-read on every refresh. Copy All then uses exactly this list.
  members_ = tray_.members(entry_);
  // The help text names the member count and is cleared for a single entry.
  copyAll_->setToolTip(members_.size() >= 2 ? TrayTexts::copyAllHelp(static_cast<int>(members_.size())) : QString());
  const bool missing = tray_.missing().contains(entry_.id);
  const QImage original = thumbnail(tray_, entry_.id, &Tray::Thumbnails::original);
  const QImage redacted = thumbnail(tray_, entry_.id, &Tray::Thumbnails::redacted);
  originalCard_->setImage(original);
  redactedCard_->setImage(redacted);
  redactedCard_->setCaption(TrayTexts::redactedCaption(missing));
  redactedCard_->setHighlighted(!missing);
  // The drag source exists only when this view offers one and the entry is not missing. offersCopy
  // is checked again when a drag begins.
  if (showsDragSource_ && !missing) {
    redactedCard_->setDragSource(entry_.redacted, redacted, onDragChange_, [this] { return offersCopy(); });
  } else {
    // Passing no path makes the card delete its drag source.
    redactedCard_->setDragSource(std::nullopt, QImage(), {});
  }
  updateFlight();

  const int count = static_cast<int>(tray_.list().entries().size());
  const int index = tray_.selectedIndex();
  const TrayTexts::ButtonStates states =
      TrayTexts::buttonStates(missing, static_cast<int>(members_.size()), index, count);
  copy_->setEnabled(states.copyEnabled);
  reveal_->setEnabled(states.revealEnabled);
  // Copy All shows only with at least two members and when the state allows it.
  copyAll_->setVisible(members_.size() >= 2 && states.copyAllShown);
  pager_->setVisible(states.pagerShown);
  previous_->setEnabled(states.previousEnabled);
  next_->setEnabled(states.nextEnabled);
  pagerLabel_->setText(TrayTexts::pagerLabel(index, count));
  // fitButtonRow, through updateTitles, counts only shown buttons and the pager. Their visibility
  // must therefore be set before the titles are fitted.
  updateSummary();
  updateTitles();
  update();
}

void EntryView::setSpit(bool spit) {
  // An unchanged value returns without touching the card's flight.
  if (spit_ == spit) return;
  spit_ = spit;
  updateFlight();
}

void EntryView::setMouth(std::optional<QPointF> mouth) {
  if (mouth_ == mouth) return;
  mouth_ = mouth;
  updateFlight();
}

bool EntryView::offersCopy() {
  if (tray_.offersCopy(entry_)) return true;
  // Marked missing once the drag source's event is over: the mark replaces it.
  QMetaObject::invokeMethod(&tray_, [tray = &tray_] { tray->refreshMissing(); }, Qt::QueuedConnection);
  return false;
}

// The card flies in from the mouth only while the entry is spit; otherwise it gets no flight.
void EntryView::updateFlight() { redactedCard_->setFlight(spit_ ? mouth_ : std::nullopt); }

void EntryView::copy(const std::vector<TrayEntry>& entries, bool EntryView::*flag) {
  // A result below 1 leaves the title as it is.
  if (tray_.copyToPasteboard(entries) < 1) return;
  this->*flag = true;
  updateTitles();
  // Each press schedules its own reset. With presses at 0 s and 1.0 s, the first reset clears the
  // flag at 1.4 s, not at 2.4 s.
  services_.scheduler.after(copiedSeconds, this, [this, flag] {
    this->*flag = false;
    updateTitles();
  });
}

void EntryView::updateTitles() {
  copy_->setText(TrayTexts::copyTitle(copied_));
  fitButtonRow();
}

void EntryView::fitButtonRow() {
  copyAll_->setText(TrayTexts::copyAllTitle(copiedAll_));
  reveal_->setText(TrayTexts::revealTitle());
  remove_->setText(TrayTexts::removeTitle());
  PillButton* const titled[] = {copy_, copyAll_, reveal_, remove_};
  // The design's gap and compact padding first; a row too narrow for them takes
  // narrower gaps, then less padding at the buttons' sides, never shorter titles.
  struct Spacing {
    int gap;
    int padding;
  };
  constexpr int designPadding = 12;
  // Steps are tried in order: first the gap narrows, then the side padding. The last step is used
  // even if the row still does not fit.
  constexpr Spacing steps[] = {{rowSpacing, designPadding}, {6, 12}, {4, 12}, {4, 10}, {4, 8}, {4, 6}, {2, 4}};
  // A compact pill's width with `padding` at its sides instead of the design's.
  const auto buttonWidth = [](const PillButton* button, int padding) {
    // A compact pill's hint includes 12 px each side. A hint of 80 at padding 8 gives 80 - 2 * 4 =
    // 72.
    return button->sizeHint().width() - 2 * (designPadding - padding);
  };
  const auto rowWidth = [&](const Spacing& spacing) {
    int total = 0;
    int shown = 0;
    for (const PillButton* button : titled) {
      // Hidden buttons take no width and no gap.
      if (button->isHidden()) continue;
      total += buttonWidth(button, spacing.padding);
      ++shown;
    }
    if (!pager_->isHidden()) {
      total += pager_->sizeHint().width();
      ++shown;
    }
    // n shown items have n - 1 gaps between them; with nothing shown there are none.
    return total + spacing.gap * std::max(shown - 1, 0);
  };
  const Spacing* chosen = std::begin(steps);
  while (chosen + 1 != std::end(steps) && rowWidth(*chosen) > width()) ++chosen;
  buttonRow_->setSpacing(chosen->gap);
  for (PillButton* button : titled) {
    // At design padding the buttons size themselves again, undoing fixed widths set by an earlier,
    // narrower fit.
    if (chosen->padding == designPadding) {
      button->setMinimumWidth(0);
      button->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
      // Shrinks each pill by the padding it gives up, keeping its whole title.
      button->setFixedWidth(buttonWidth(button, chosen->padding));
    }
  }
}

void EntryView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The chosen step depends on the width, so the row is refitted on every resize.
  fitButtonRow();
}

// The age text is worked out again each time the view paints, so a repaint shows the current age.
void EntryView::paintEvent(QPaintEvent*) { updateSummary(); }

void EntryView::updateSummary() {
  // The age is measured in seconds on the scheduler's wall clock and passed negated: an entry 90 s
  // old gives -90.
  const double age = std::chrono::duration<double>(services_.scheduler.wallNow() - entry_.date).count();
  summary_->setText(TrayTexts::summaryLine(entry_.summary, -age));
}

}  // namespace velquin
