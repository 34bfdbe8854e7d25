// SPDX-License-Identifier: GPL-3.0-or-later
// What each of the welcome window's five rows shows, as plain values.
//
// rows(model) gives, in order, notifications, launch at login, the three folders,
// screenshots and the sample: the row's title and detail, its state icon with its
// tint and accessible name (todo "circle", secondary, "To do"; done
// "checkmark.circle.fill", green, "Done"; blocked "exclamationmark.circle.fill",
// orange, "Turned off"; missing the same glyph and tint, "Not found"; unreadable
// the same, "Can't be read"), the button's label (shown while the step is todo or
// blocked: nothing can be done from here about a missing or unreadable folder),
// the row's orange note and, for the folders row only, one label per folder (done
// "checkmark" green, blocked, missing or unreadable "xmark" orange, todo "minus"
// secondary; a folder never asked is todo). The note is the notifications problem
// when there is one, "<Name> folder not found" for each missing folder and "<Name>
// folder can't be read" for each unreadable one of a missing or unreadable step,
// the blocked line for a blocked step, else none. The view draws this and nothing
// else.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "app/theme/Glyphs.h"
#include "app/welcome/WelcomeModel.h"

namespace velquin {

enum class Tint { secondary, green, orange };

struct FolderLabel {
  QString name;
  Glyph icon;
  Tint tint;

  bool operator==(const FolderLabel&) const = default;
};

struct RowSpec {
  Step step;
  QString title;
  QString detail;
  QString action;
  Glyph icon;
  Tint tint;
  QString accessibleName;
  std::vector<FolderLabel> folders;
  bool showsButton;
  std::optional<QString> note;
};

inline constexpr std::size_t welcomeRowCount = 5;

std::array<RowSpec, welcomeRowCount> rows(const WelcomeModel& model);

}  // namespace velquin
