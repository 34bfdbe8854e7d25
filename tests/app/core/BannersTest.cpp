// SPDX-License-Identifier: GPL-3.0-or-later
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <vector>

#include "app/core/Banners.h"

namespace velquin {
namespace {

// Builds an entry with a random id, so the tests compare the identifier against that id.
TrayEntry entry(const char* original, const char* redacted, const char* summary, bool owned) {
  TrayEntry e;
  e.id = Uuid::random();
  e.original = original;
  e.redacted = redacted;
  e.summary = summary;
  e.ownedByApp = owned;
  return e;
}

// The identifier is the entry's id in upper case. The title is "label: summary", the body names
// only the copy's file name, and userInfo lists the copy's path.
TEST(Banners, OneCopy) {
  const TrayEntry next = entry("/home/u/Report.pdf", "/home/u/Report_r.pdf", "2 items redacted", false);
  const std::optional<Banners::Banner> banner = Banners::redacted({next}, "Report.pdf");
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->identifier, QString::fromStdString(next.id.toString()).toUpper());
  EXPECT_EQ(banner->title, "Report.pdf: 2 items redacted");
  EXPECT_EQ(banner->body, "Saved next to the original as Report_r.pdf");
  EXPECT_EQ(banner->userInfo, (QVariantMap{{"paths", QStringList{"/home/u/Report_r.pdf"}}}));

  // An entry owned by the app is described as lying in Velquin's folder, whatever its path.
  const TrayEntry owned = entry("/tmp/Report.pdf", "/home/u/.local/share/Velquin/Redacted/Report_r.pdf",
                                "1 item redacted", true);
  EXPECT_EQ(Banners::redacted({owned}, "Report.pdf")->body,
            "Saved in Velquin's folder as Report_r.pdf");
}

// The body says where the copy lies; names and folders show without the direction
// controls of a file's name, so neither reads reversed.
TEST(Banners, OneCopySaysWhereItLies) {
  // U+202E, the right-to-left override.
  const QString rlo(QChar(0x202E));
  struct Case {
    const char* name;
    TrayEntry entry;
    QString title;
    QString body;
  };
  const std::vector<Case> cases = {
      {"next to the original", entry("/home/u/Docs/a.txt", "/home/u/Docs/a_r.txt", "1 item redacted", false),
       "a.txt: 1 item redacted", "Saved next to the original as a_r.txt"},
      {"in Velquin's folder", entry("/home/u/Docs/a.txt", "/home/u/.local/share/Velquin/Redacted/a_r.txt",
                                    "1 item redacted", true),
       "a.txt: 1 item redacted", "Saved in Velquin's folder as a_r.txt"},
      {"in a chosen folder inside home", entry("/home/u/Docs/a.txt", "/home/u/Shared/Out/a_r.txt", "1 item redacted", false),
       "a.txt: 1 item redacted", "Saved in ~/Shared/Out as a_r.txt"},
      {"in a chosen folder elsewhere", entry("/home/u/Docs/a.txt", "/mnt/usb/a_r.txt", "1 item redacted", false),
       "a.txt: 1 item redacted", "Saved in /mnt/usb as a_r.txt"},
      {"a name with a right-to-left override",
       entry("/home/u/Docs/invoice\u202Efdp.txt", "/home/u/Docs/invoice\u202Efdp_r.txt", "1 item redacted", false),
       "invoicefdp.txt: 1 item redacted", "Saved next to the original as invoicefdp_r.txt"},
      {"a chosen folder with a right-to-left override",
       entry("/home/u/Docs/a.txt", "/home/u/Out\u202Ekcab/a_r.txt", "1 item redacted", false),
       "a.txt: 1 item redacted", "Saved in ~/Outkcab as a_r.txt"},
  };
  for (const Case& c : cases) {
    // No failures, and "/home/u" as the home folder, so copies under it are shown as "~/...".
    const std::optional<Banners::Banner> banner = Banners::redacted({c.entry}, "a.txt", {}, "/home/u");
    ASSERT_TRUE(banner) << c.name;
    EXPECT_EQ(banner->title, c.title) << c.name;
    EXPECT_EQ(banner->body, c.body) << c.name;
    // The override must not survive anywhere in the title or the body.
    EXPECT_FALSE(banner->title.contains(rlo) || banner->body.contains(rlo)) << c.name;
  }
}

// With several copies, the identifier comes from the first entry and the title is "label
// redacted". The paths keep entry order and include the entry with 0 items.
TEST(Banners, SeveralCopiesAndNone) {
  const std::vector<TrayEntry> entries = {
      entry("/a/1.png", "/a/1_r.png", "1 item redacted", false),
      entry("/a/2.png", "/b/2_r.png", "3 items redacted", true),
      entry("/a/3.pdf", "/a/3_r.pdf", "0 items redacted", false),
  };
  const std::optional<Banners::Banner> banner = Banners::redacted(entries, "3 files");
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->identifier, QString::fromStdString(entries[0].id.toString()).toUpper());
  EXPECT_EQ(banner->title, "3 files redacted");
  EXPECT_EQ(banner->body, "The copies are in the tray. Click to show them in the file manager.");
  EXPECT_EQ(banner->userInfo,
            (QVariantMap{{"paths", QStringList{"/a/1_r.png", "/b/2_r.png", "/a/3_r.pdf"}}}));
  // No entries and no failures give no banner at all.
  EXPECT_EQ(Banners::redacted({}, "nothing"), std::nullopt);
}

// A batch whose copies could not all be written says so in its banner.
TEST(Banners, FailedAndPartlyFailedBatches) {
  const QString failure = "Couldn't save the redacted copy: Couldn't create the copy at \"/x/b_r.txt\": Disk full";
  const TrayEntry one = entry("/home/u/a.txt", "/home/u/a_r.txt", "1 item redacted", false);
  // One copy and one failure: the one-copy title and body, followed by a "1 of 2 not redacted"
  // line with the failure text.
  const std::optional<Banners::Banner> partly = Banners::redacted({one}, "2 files", {failure});
  ASSERT_TRUE(partly);
  EXPECT_EQ(partly->title, "a.txt: 1 item redacted");
  EXPECT_EQ(partly->body, "Saved next to the original as a_r.txt\n1 of 2 not redacted: " + failure);
  EXPECT_EQ(partly->userInfo, (QVariantMap{{"paths", QStringList{"/home/u/a_r.txt"}}}));

  // With no copies the title says the batch was not redacted, and the body shows only the first
  // failure.
  const std::optional<Banners::Banner> failed = Banners::redacted({}, "2 files", {failure, "another"});
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->title, "2 files not redacted");
  EXPECT_EQ(failed->body, failure);
  EXPECT_TRUE(failed->userInfo.isEmpty());
  // The empty userInfo gives the default action, so clicking does nothing.
  EXPECT_EQ(Banners::clickAction(failed->userInfo), Banners::ClickAction{});
}

TEST(Banners, UpdateBanner) {
  // The identifier is always "update". The flag chooses between the restart wording and the
  // what's-new wording.
  const Banners::Banner ready = Banners::updateAvailable("2.0.1", true);
  EXPECT_EQ(ready.identifier, "update");
  EXPECT_EQ(ready.title, "Velquin 2.0.1 is available");
  EXPECT_EQ(ready.body, "Click to restart Velquin and update.");
  EXPECT_EQ(ready.userInfo, (QVariantMap{{"update", "2.0.1"}}));
  EXPECT_EQ(Banners::updateAvailable("2.0.1", false).body, "Click to see what's new and update.");
}

// An "update" key wins whatever its value, even over paths. "paths" may be a list of strings or a
// QVariantList of strings. A list holding a non-string falls back to "path". A plain string under
// "paths", or a list or number under "path", gives no paths.
TEST(Banners, ClickDecision) {
  using Action = Banners::ClickAction;
  struct Row {
    QVariantMap userInfo;
    Action action;
  };
  const std::vector<Row> rows = {
      {{{"update", "2.0"}}, {true, {}}},
      {{{"update", 3}, {"paths", QStringList{"/a"}}}, {true, {}}},
      {{{"update", QVariant()}}, {true, {}}},
      {{{"paths", QStringList{"/a", "/b"}}}, {false, {"/a", "/b"}}},
      {{{"paths", QVariantList{"/a", "/b"}}}, {false, {"/a", "/b"}}},
      {{{"path", "/c"}}, {false, {"/c"}}},
      {{{"paths", QVariantList{"/a", 4}}, {"path", "/c"}}, {false, {"/c"}}},
      {{{"paths", "/a"}}, {false, {}}},
      {{{"path", QStringList{"/a"}}}, {false, {}}},
      {{{"path", 5}}, {false, {}}},
      {{{"other", "/a"}}, {false, {}}},
      {{}, {false, {}}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(Banners::clickAction(rows[i].userInfo), rows[i].action) << "row " << i;
  }
}

}  // namespace
}  // namespace velquin
