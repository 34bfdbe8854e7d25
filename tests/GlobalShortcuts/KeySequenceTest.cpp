// SPDX-License-Identifier: GPL-3.0-or-later
// Shortcuts as Qt key sequences, and their conflicts with menu actions.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/ModifierConversions.h"
#include "GlobalShortcuts/Shortcut.h"
#include "support/ShortcutTestSupport.h"

namespace GlobalShortcuts {
namespace {

using KeySequenceTest = testing::ShortcutModuleTest;

using namespace CarbonModifier;

// Each row pairs a key code and Carbon-style modifier mask with the text form of the Qt sequence
// it must produce. The rows show control becoming Ctrl and command becoming Meta, and code 27
// yielding the plain "-" key under the default layout.
TEST_F(KeySequenceTest, SpecialKeysAreQtKeysNotGlyphs) {
  struct Row {
    Shortcut shortcut;
    const char* sequence;
  };
  const Row rows[] = {
      {Shortcut(36, 0), "Return"},
      {Shortcut(36, control), "Ctrl+Return"},
      {Shortcut(51, 0), "Backspace"},
      {Shortcut(117, 0), "Del"},
      {Shortcut(53, 0), "Esc"},
      {Shortcut(48, 0), "Tab"},
      {Shortcut(49, control | option), "Ctrl+Alt+Space"},
      {Shortcut(126, 0), "Up"},
      {Shortcut(124, 0), "Right"},
      {Shortcut(125, 0), "Down"},
      {Shortcut(123, 0), "Left"},
      {Shortcut(115, 0), "Home"},
      {Shortcut(119, 0), "End"},
      {Shortcut(116, 0), "PgUp"},
      {Shortcut(121, 0), "PgDown"},
      {Shortcut(114, 0), "Ins"},
      {Shortcut(122, 0), "F1"},
      {Shortcut(90, shift), "Shift+F20"},
      {Shortcut(12, control), "Ctrl+Q"},
      {Shortcut(12, command | shift), "Shift+Meta+Q"},
      {Shortcut(18, shift), "Shift+1"},
      {Shortcut(27, control), "Ctrl+-"},
  };
  // ASSERT stops the row before the optional is dereferenced, and streaming the expected text
  // labels whichever row fails.
  for (const Row& row : rows) {
    const auto sequence = row.shortcut.keySequence();
    ASSERT_TRUE(sequence) << row.sequence;
    EXPECT_EQ(*sequence, QKeySequence::fromString(QString::fromLatin1(row.sequence))) << row.sequence;
  }
}

TEST_F(KeySequenceTest, KeysNoActionCanFireOnHaveNoSequence) {
  EXPECT_EQ(Shortcut(69, 0).keySequence(), std::nullopt);   // keypad Plus
  EXPECT_EQ(Shortcut(76, control).keySequence(), std::nullopt);  // keypad Enter
  // F1 alone (code 122) has a sequence in the table above, but adding the function modifier leaves
  // it with none.
  EXPECT_EQ(Shortcut(122, CarbonModifier::function).keySequence(), std::nullopt);
  // decoded accepts codes outside any key range, both very large (70000) and negative, and the
  // result is nullopt rather than a guessed key.
  EXPECT_EQ(Shortcut::decoded(70000, 0).keySequence(), std::nullopt);
  EXPECT_EQ(Shortcut::decoded(-1, control).keySequence(), std::nullopt);
}

// After the layout switch, the same codes resolve through the German keymap. Code 27 now gives ß
// instead of the "-" it gives in the first test, so letter and symbol keys are looked up per
// layout, not from a fixed table.
TEST_F(KeySequenceTest, LetterSequencesFollowTheLayout) {
  XkbNamesLayout german(QStringLiteral("de"));
  setKeyboardLayout(german);
  EXPECT_EQ(Shortcut(16, control).keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_Z));
  EXPECT_EQ(Shortcut(41, control).keySequence(),
            QKeySequence(Qt::ControlModifier | Qt::Key_Odiaeresis));
  EXPECT_EQ(Shortcut(27, control).keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_ssharp));
}

// Find sits in a submenu and carries two shortcuts, so the lookup must descend into submenus and
// check every shortcut of an action, not just the first.
TEST_F(KeySequenceTest, MenuActionsOnTheSameCombinationConflict) {
  testing::application();
  QMenu menu;
  QAction* quit = menu.addAction(QStringLiteral("Quit"));
  quit->setShortcut(QKeySequence::fromString(QStringLiteral("Ctrl+Q")));
  QAction* send = menu.addAction(QStringLiteral("Send"));
  send->setShortcut(QKeySequence::fromString(QStringLiteral("Ctrl+Return")));
  QMenu* more = menu.addMenu(QStringLiteral("More"));
  QAction* find = more->addAction(QStringLiteral("Find"));
  find->setShortcuts({QKeySequence::fromString(QStringLiteral("F3")),
                      QKeySequence::fromString(QStringLiteral("Shift+Meta+F"))});

  EXPECT_EQ(Shortcut(12, control).conflictingMenuItem(&menu), quit);
  // Matching is exact: Ctrl+Shift+Q does not hit the Ctrl+Q action.
  EXPECT_EQ(Shortcut(12, control | shift).conflictingMenuItem(&menu), nullptr);
  EXPECT_EQ(Shortcut(12, command).conflictingMenuItem(&menu), nullptr);  // Super is not Ctrl
  EXPECT_EQ(Shortcut(36, control).conflictingMenuItem(&menu), send);
  EXPECT_EQ(Shortcut(76, control).conflictingMenuItem(&menu), nullptr);  // keypad Enter
  // Code 3 with shift and command matches Find's second shortcut, Shift+Meta+F, found inside the
  // "More" submenu.
  EXPECT_EQ(Shortcut(3, shift | command).conflictingMenuItem(&menu), find);
  // Code 99 with no modifiers matches Find's first shortcut, F3.
  EXPECT_EQ(Shortcut(99, 0).conflictingMenuItem(&menu), find);
  // A null menu yields nullptr instead of a search.
  EXPECT_EQ(Shortcut(12, control).conflictingMenuItem(nullptr), nullptr);
}

TEST_F(KeySequenceTest, TheMainMenusAreSearchedOnlyOnceGiven) {
  testing::application();
  QMenu tray;
  tray.addAction(QStringLiteral("Quit"))->setShortcut(QKeySequence::fromString(QStringLiteral("Ctrl+Q")));
  // Until setMainMenus is called, no menu is searched, so even the tray's Ctrl+Q is not found.
  EXPECT_EQ(Shortcut(12, control).conflictingMainMenuItem(), nullptr);
  auto gone = std::make_unique<QMenu>();
  setMainMenus({gone.get(), &tray});
  // The first registered menu is destroyed before the lookup, so the stored list must cope with a
  // dead entry and still reach the tray.
  gone.reset();
  ASSERT_NE(Shortcut(12, control).conflictingMainMenuItem(), nullptr);
  EXPECT_EQ(Shortcut(12, control).conflictingMainMenuItem()->text(), QStringLiteral("Quit"));
  // Setting an empty list removes the tray from the search again.
  setMainMenus({});
  EXPECT_EQ(Shortcut(12, control).conflictingMainMenuItem(), nullptr);
}

}  // namespace
}  // namespace GlobalShortcuts
