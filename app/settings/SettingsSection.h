// SPDX-License-Identifier: GPL-3.0-or-later
// One section of a settings tab: an optional plain header, a framed form and an
// optional footer in the secondary colour, wrapped. Labels made here never read
// their text as markup.
#pragma once

#include <QString>

class QFormLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace velquin {

struct SettingsSection {
  QWidget* frame;
  QFormLayout* form;
};

// Adds the section to `column` (whose widget becomes the parent).
SettingsSection addSettingsSection(QVBoxLayout& column, const QString& header = {},
                                   const QString& footer = {});

// A label for plain text, wrapped or not.
QLabel* plainLabel(const QString& text, bool wrap, QWidget* parent = nullptr);
// A wrapped plain label in the secondary colour, or in orange.
QLabel* secondaryLabel(const QString& text, QWidget* parent = nullptr);
QLabel* orangeLabel(QWidget* parent = nullptr);

}  // namespace velquin
