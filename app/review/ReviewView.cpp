// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/ReviewView.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

#include "app/review/FileStrip.h"
#include "app/review/FindingsPane.h"
#include "app/review/KindGlyph.h"
#include "app/review/PagePreview.h"
#include "app/review/ReviewModel.h"
#include "app/review/ReviewTexts.h"
#include "app/theme/ElidedText.h"
#include "app/theme/GlyphButton.h"
#include "app/theme/PillButton.h"
#include "app/theme/StockStyle.h"
#include "app/theme/Theme.h"

namespace velquin {

namespace {

// Paints the view's headerGlyph() afresh on every paint, so refresh() only has to call update()
// for the symbol to switch between the batch symbol and the current file's kind symbol; the view
// it refers to is its grandparent through the header widget.
class HeaderSymbol : public QWidget {
 public:
  HeaderSymbol(const ReviewView& view, QWidget* parent) : QWidget(parent), view_(view) { setFixedSize(22, 22); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The glyph is inset by 2 px on each side, so it fills an 18 × 18 area of the 22 × 22 widget,
    // in white at 70 % opacity.
    paintGlyph(painter, view_.headerGlyph(), QRectF(rect()).adjusted(2, 2, -2, -2), white(0.7));
  }

 private:
  const ReviewView& view_;
};

// The warning triangle followed by the warning text, on one line.
class WarningLine : public QWidget {
 public:
  explicit WarningLine(QWidget* parent) : QWidget(parent), text_(ReviewTexts::warningText()) {
    setFont(designFont(11.5, QFont::Medium));
    // Horizontally Ignored lets the layout give this line less than its size hint; paintEvent then
    // elides the text instead of widening the footer.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(text_);
  }

  QSize sizeHint() const override {
    const QFontMetricsF metrics(font());
    // Width is a square symbol one line high, a 6 px gap and the full text advance; height is one
    // line. For example, a 14 px line and 300 px of text ask for 320 × 14.
    return {static_cast<int>(std::ceil(metrics.height() + 6 + metrics.horizontalAdvance(text_))),
            static_cast<int>(std::ceil(metrics.height()))};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetricsF metrics(font());
    const qreal symbol = metrics.height();
    paintWarningTriangle(painter, QRectF(0, 0, symbol, symbol));
    painter.setPen(white(0.8));
    // The text starts after the symbol and its gap and is elided to what is left, so a narrow
    // window shows "…" rather than cutting letters off.
    painter.drawText(QRectF(symbol + 6, 0, width() - symbol - 6, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     metrics.elidedText(text_, Qt::ElideRight, width() - symbol - 6));
  }

 private:
  QString text_;
};

// Plain-text format keeps file names and notes from being read as markup; the colour goes through
// the WindowText role of the label's own palette.
QLabel* note(const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(designFont(11));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

void setNote(QLabel& label, const std::optional<QString>& text) {
  label.setText(text.value_or(QString()));
  // An absent note clears the text and hides the label, so a hidden label keeps no stale note and
  // takes no height in the column.
  label.setVisible(text.has_value());
}

}  // namespace

ReviewView::ReviewView(ReviewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  useDarkPalette(*this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(buildHeader());
  // The main row gets stretch factor 1, so any spare height goes to the preview and findings, and
  // header and footer keep their natural height.
  column->addWidget(buildMainRow(), 1);
  column->addWidget(buildFooter());

  auto shortcut = [this](const QKeySequence& keys, auto action) {
    auto* key = new QShortcut(keys, this);
    // WidgetWithChildrenShortcut makes the keys act only while the focus is in this view or one of
    // its children; auto-repeat is off, so a held key fires once.
    key->setContext(Qt::WidgetWithChildrenShortcut);
    key->setAutoRepeat(false);
    connect(key, &QShortcut::activated, this, action);
  };
  shortcut(QKeySequence(Qt::Key_Escape), [this] { model_.cancel(); });
  // Return and keypad Enter both go through redactFromKey, so they obey the redact button's
  // enabled state instead of calling the model directly.
  shortcut(QKeySequence(Qt::Key_Return), [this] { redactFromKey(); });
  shortcut(QKeySequence(Qt::Key_Enter), [this] { redactFromKey(); });
  // StrongFocus lets takeKeyboard put the focus on the view itself when no child inside it holds
  // it.
  setFocusPolicy(Qt::StrongFocus);
  // Presses on the buttons and lists inside never reach this widget itself.
  QCoreApplication::instance()->installEventFilter(this);

  connect(&model_, &ReviewModel::selectionChanged, this, &ReviewView::refresh);
  connect(&model_, &ReviewModel::fileIndexChanged, this, &ReviewView::refresh);
  connect(&model_, &ReviewModel::pageIndexChanged, this, &ReviewView::refresh);
  // One refresh here fills the titles, page bar and file note before the view is first shown;
  // later ones follow each selection, file or page change of the model.
  refresh();
}

QWidget* ReviewView::buildHeader() {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  headerIcon_ = new HeaderSymbol(*this, header);
  row->addWidget(headerIcon_);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(1);
  title_ = new ElidedText(designFont(14, QFont::DemiBold), Qt::white, 1, header);
  subtitle_ = new ElidedText(designFont(11), white(0.55), 1, header);
  lines->addWidget(title_);
  lines->addWidget(subtitle_);
  row->addLayout(lines, 1);
  return header;
}

QWidget* ReviewView::buildMainRow() {
  auto* main = new QWidget(this);
  auto* row = new QHBoxLayout(main);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(14);
  auto* left = new QVBoxLayout;
  left->setSpacing(8);
  // The file strip exists only for a batch of two or more files; otherwise strip_ stays null and
  // fileStrip() returns null.
  if (model_.documents().size() >= 2) {
    strip_ = new FileStrip(model_, main);
    useStockStyle(*strip_);
    left->addWidget(strip_);
  }
  preview_ = new PagePreview(model_, main);
  left->addWidget(preview_, 1);

  pageBar_ = new QWidget(main);
  auto* bar = new QHBoxLayout(pageBar_);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(12);
  previous_ = new GlyphButton(Glyph::chevronLeft, 13, Qt::white, pageBar_);
  next_ = new GlyphButton(Glyph::chevronRight, 13, Qt::white, pageBar_);
  previous_->setAccessibleName(QCoreApplication::translate("Review", "Previous page"));
  next_->setAccessibleName(QCoreApplication::translate("Review", "Next page"));
  next_->setObjectName(QStringLiteral("reviewNextPage"));
  pageLabel_ = note(white(0.7), pageBar_);
  pageLabel_->setWordWrap(false);
  bar->addStretch();
  bar->addWidget(previous_);
  bar->addWidget(pageLabel_);
  bar->addWidget(next_);
  bar->addStretch();
  // The model is asked for the page before or after the current one; refresh() disables Previous
  // on the first page and Next on the last.
  connect(previous_, &QAbstractButton::clicked, this, [this] { model_.setPage(model_.pageIndex() - 1); });
  connect(next_, &QAbstractButton::clicked, this, [this] { model_.setPage(model_.pageIndex() + 1); });
  left->addWidget(pageBar_);
  row->addLayout(left, 1);

  findings_ = new FindingsPane(model_, main);
  row->addWidget(findings_, 0, Qt::AlignTop);
  findings_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  // The alignment set while adding is cleared again, so the fixed-width, vertically expanding pane
  // fills the row's full height instead of sitting at its top.
  row->setAlignment(findings_, Qt::Alignment());
  return main;
}

QWidget* ReviewView::buildFooter() {
  auto* footer = new QWidget(this);
  auto* column = new QVBoxLayout(footer);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(new WarningLine(footer));
  fileNote_ = note(white(0.6), footer);
  unlocatedNote_ = note(accentColor(), footer);
  // The left-out note is elided to at most two lines, so a long list of left-out files cannot push
  // the buttons down.
  leftOutNote_ = new ElidedText(designFont(11), white(0.6), 2, footer);
  column->addWidget(fileNote_);
  column->addWidget(unlocatedNote_);
  column->addWidget(leftOutNote_);

  // Both titles are taken once here; refresh() later changes only whether the redact button is
  // enabled.
  const ReviewTexts::FooterButtons titles = footerButtons();
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch();
  cancel_ = new PillButton(titles.cancelTitle, {.prominent = false, .compact = false}, footer);
  cancel_->setObjectName(QStringLiteral("reviewCancel"));
  connect(cancel_, &QAbstractButton::clicked, this, [this] { model_.cancel(); });
  buttons->addWidget(cancel_);
  // Without a redact title no redact button is made; redact_ stays null, and both redactFromKey
  // and refresh check for that.
  if (titles.redactTitle) {
    redact_ = new PillButton(*titles.redactTitle, {.prominent = true, .compact = false}, footer);
    redact_->setObjectName(QStringLiteral("reviewRedact"));
    connect(redact_, &QAbstractButton::clicked, this, [this] { model_.redact(); });
    buttons->addWidget(redact_);
  }
  column->addLayout(buttons);

  // The left-out and unlocated notes are set only here; refresh() leaves them as they are and
  // updates only the file note.
  const std::optional<QString> leftOut = ReviewTexts::leftOutNote(model_.leftOut());
  leftOutNote_->setText(leftOut.value_or(QString()));
  leftOutNote_->setVisible(leftOut.has_value());
  setNote(*unlocatedNote_, ReviewTexts::unlocatedNote(model_.unlocatedCount()));
  return footer;
}

Glyph ReviewView::headerGlyph() const {
  return model_.documents().size() > 1 ? Glyph::stackedSquares : kindGlyph(model_.currentDocument().kind);
}

ReviewTexts::FooterButtons ReviewView::footerButtons() const {
  const BatchSelection& selection = model_.selection();
  // Whether there are findings counts every finding, ticked or not, while the count passed on is
  // the number selected.
  return ReviewTexts::footerButtons(model_.documents().size(), selection.findingCount() > 0,
                                    selection.selectedCount());
}

// Installed on the whole application, this sees presses meant for buttons and lists inside the
// view; it reacts only to presses on this view or its descendants and returns false, so every
// event still reaches its target.
bool ReviewView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == this || isAncestorOf(widget)) takeKeyboard();
  }
  return false;
}

void ReviewView::takeKeyboard() {
  QWidget* top = window();
  const QWindow* handle = top->windowHandle();
  // Nothing happens before the window has a native handle or when that window refuses focus.
  if (handle == nullptr || handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) return;
  if (!top->isActiveWindow()) top->activateWindow();
  const QWidget* focused = top->focusWidget();
  // The focus moves only when it is outside the view, so a press keeps the focus on a child that
  // already holds it.
  if (focused != this && !isAncestorOf(focused)) setFocus(Qt::MouseFocusReason);
}

void ReviewView::redactFromKey() {
  // The same test as the button's, so a key can never redact while the button is disabled.
  if (redact_ != nullptr && redact_->isEnabled()) model_.redact();
}

void ReviewView::refresh() {
  title_->setText(model_.headerTitle());
  subtitle_->setText(model_.headerSubtitle());
  headerIcon_->update();
  const AnalyzedDocument& document = model_.currentDocument();
  const std::optional<QString> bar =
      ReviewTexts::pageBarText(document, static_cast<std::size_t>(model_.pageIndex()));
  // pageBarText gives nothing for fewer than two pages, which hides the whole bar together with
  // its buttons.
  pageBar_->setVisible(bar.has_value());
  if (bar) {
    pageLabel_->setText(*bar);
    previous_->setEnabled(model_.pageIndex() > 0);
    // Next stays enabled while another page follows: with 4 pages, index 2 gives 3 < 4 (enabled)
    // and index 3 gives 4 < 4 (disabled).
    next_->setEnabled(model_.pageIndex() + 1 < static_cast<int>(document.pages.size()));
  }
  setNote(*fileNote_, ReviewTexts::fileNote(document));
  if (redact_ != nullptr) redact_->setEnabled(footerButtons().redactEnabled);
}

}  // namespace velquin
