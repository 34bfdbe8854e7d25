// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/theme/StockStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace velquin {

namespace {

QStyle* fusion() {
  // A function-local static, so the style is created on the first call only. Every widget then
  // shares the same object. Parenting it to the application ties its lifetime to the
  // application's.
  static QStyle* style = [] {
    QStyle* created = QStyleFactory::create(QStringLiteral("Fusion"));
    created->setParent(QCoreApplication::instance());
    return created;
  }();
  return style;
}

}  // namespace

void useDarkPalette(QWidget& widget) {
  // The widget's current palette is copied, so roles not set below keep their values.
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, QColor(30, 30, 32));
  palette.setColor(QPalette::WindowText, Qt::white);
  palette.setColor(QPalette::Base, QColor(24, 24, 26));
  palette.setColor(QPalette::AlternateBase, QColor(40, 40, 44));
  palette.setColor(QPalette::Text, Qt::white);
  palette.setColor(QPalette::Button, QColor(45, 45, 48));
  palette.setColor(QPalette::ButtonText, Qt::white);
  palette.setColor(QPalette::Mid, QColor(70, 70, 74));
  palette.setColor(QPalette::Dark, QColor(20, 20, 22));
  palette.setColor(QPalette::Light, QColor(110, 110, 116));
  palette.setColor(QPalette::Shadow, Qt::black);
  widget.setPalette(palette);
}

void useStockStyle(QWidget& widget) {
  widget.setStyle(fusion());
  // findChildren searches all descendants, but only those that exist now. Widgets added later keep
  // their own style unless this is called again.
  for (QWidget* child : widget.findChildren<QWidget*>()) child->setStyle(fusion());
}

}  // namespace velquin
