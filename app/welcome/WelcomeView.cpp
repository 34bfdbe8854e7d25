// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/welcome/WelcomeView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/settings/SettingsSection.h"
#include "app/theme/ProgramIcon.h"
#include "app/theme/Theme.h"
#include "app/welcome/StepRow.h"
#include "app/welcome/WelcomeFonts.h"
#include "app/welcome/WelcomeTexts.h"

namespace velquin {
namespace {

// Used for both the label's fixed size and the requested pixmap size, so the icon is drawn at its
// native size.
constexpr int iconSide = 64;

// The rounded, faintly filled panel behind the steps.
class StepsPanel final : public QFrame {
 public:
  using QFrame::QFrame;

 protected:
  // Fills the panel with the text colour at 4% opacity, so it reads as a faint tint on both light
  // and dark palettes; corners have radius 10.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.04f);
    fillRoundedRect(painter, QRectF(rect()), 10, fill);
  }
};

// Returns an unparented line; the layout it is added to takes ownership. The text colour at 12%
// opacity gives a faint rule.
QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  QPalette palette = line->palette();
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(0.12f);
  palette.setColor(QPalette::WindowText, color);
  line->setPalette(palette);
  return line;
}

// Lowers the note so that its first line stands on the baseline of the button's
// title; both sit at the top of their row.
void alignFirstBaselines(QLabel& note, const QPushButton& button) {
  const QFontMetrics noteMetrics(note.font());
  const QFontMetrics buttonMetrics(button.font());
  // Baseline from the button's top: with a size-hint height of 32, font height 16 and ascent 12,
  // it is (32 - 16) / 2 + 12 = 20; a note ascent of 10 then gives a top margin of 10.
  const int buttonBaseline = (button.sizeHint().height() - buttonMetrics.height()) / 2 + buttonMetrics.ascent();
  note.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // std::max keeps the margin at zero when the note's ascent exceeds the button's baseline.
  note.setContentsMargins(0, std::max(0, buttonBaseline - noteMetrics.ascent()), 0, 0);
}

}  // namespace

// problem_ and done_ are built in the initializer list so the layout and the first refresh() can
// use them.
WelcomeView::WelcomeView(WelcomeModel& model, QWidget* parent)
    : QWidget(parent), model_(model), problem_(orangeLabel()), done_(new QPushButton(WelcomeTexts::doneButton)) {
  // A fixed width makes the labels wrap to it, and the controller's fixed-size layout then takes
  // the height from the content.
  setFixedWidth(contentWidth);
  auto* column = new QVBoxLayout(this);
  column->setSpacing(20);
  column->setContentsMargins(24, 28, 24, 20);

  auto* header = new QHBoxLayout;
  header->setSpacing(16);
  auto* icon = new QLabel;
  icon->setFixedSize(iconSide, iconSide);
  icon->setPixmap(programIcon().pixmap(iconSide, iconSide));
  icon->setScaledContents(true);
  header->addWidget(icon, 0, Qt::AlignVCenter);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  QLabel* title = plainLabel(WelcomeTexts::windowTitle, false);
  title->setFont(welcomeFont(5, QFont::DemiBold));
  titles->addWidget(title);
  QLabel* intro = secondaryLabel(WelcomeTexts::intro);
  titles->addWidget(intro);
  header->addLayout(titles, 1);
  column->addLayout(header);

  auto* panel = new StepsPanel;
  auto* steps = new QVBoxLayout(panel);
  steps->setSpacing(0);
  steps->setContentsMargins(0, 0, 0, 0);
  // A divider goes before every row but the first: five rows, four dividers.
  for (std::size_t index = 0; index < welcomeRowCount; ++index) {
    if (index > 0) steps->addWidget(divider());
    rows_[index] = new StepRow;
    steps->addWidget(rows_[index]);
  }
  column->addWidget(panel);
  // The indexes follow rows()' order; using model_ as the context drops these connections if the
  // model goes first.
  connect(rows_[0], &StepRow::activated, &model_, [this] { model_.requestNotifications(); });
  connect(rows_[1], &StepRow::activated, &model_, [this] { model_.turnOnLaunchAtLogin(); });
  connect(rows_[2], &StepRow::activated, &model_, [this] { model_.requestFolders(); });
  connect(rows_[3], &StepRow::activated, &model_, [this] { model_.enableScreenshots(); });
  connect(rows_[4], &StepRow::activated, &model_, [this] { model_.trySample(); });

  column->addWidget(problem_);

  auto* footer = new QHBoxLayout;
  QLabel* footnote = secondaryLabel(WelcomeTexts::footnote);
  footnote->setFont(welcomeFont(-2));
  // Made default before measuring, since the default state may change the button's size hint.
  done_->setDefault(true);
  // Must run after the footnote's font is set at the line above, because the metrics are read from
  // the font at call time.
  alignFirstBaselines(*footnote, *done_);
  footer->addWidget(footnote, 1, Qt::AlignTop);
  footer->addStretch();
  footer->addWidget(done_, 0, Qt::AlignTop);
  column->addLayout(footer);
  connect(done_, &QPushButton::clicked, this, &WelcomeView::done);

  // Subscribes first and then fills the rows once, so the view is complete before any model change
  // arrives.
  model_.whenAnythingChanges(this, [this] { refresh(); });
  refresh();
}

void WelcomeView::refresh() {
  const std::array<RowSpec, welcomeRowCount> specs = rows(model_);
  for (std::size_t index = 0; index < welcomeRowCount; ++index) rows_[index]->apply(specs[index]);
  // The text is cleared as well as hidden, so a stale problem never reappears when the label is
  // shown again.
  problem_->setText(model_.problem().value_or(QString()));
  problem_->setVisible(model_.problem().has_value());
}

}  // namespace velquin
