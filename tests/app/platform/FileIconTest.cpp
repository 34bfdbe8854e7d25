// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/platform/FileIcon.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

class PlatformFileIcon : public ::testing::Test {
 protected:
  // With both search-path lists cleared, no icon theme can be found. fileIcon must then paint its
  // own images, so results do not depend on themes installed on the host.
  static void SetUpTestSuite() {
    test::ensureGuiApplication();
    QIcon::setThemeSearchPaths({});
    QIcon::setFallbackSearchPaths({});
  }
};

TEST_F(PlatformFileIcon, EveryKindGetsAPaintedIconOfSixtyFourPixelsAtRatioTwo) {
  const std::vector<std::filesystem::path> paths = {
      "/nowhere/a.png", "/nowhere/a.pdf", "/nowhere/a.txt", "/nowhere/a.docx",
      "/nowhere/a.xlsx", "/nowhere/a.unknown-kind", "/nowhere/no-extension", ""};
  std::vector<QImage> icons;
  for (const std::filesystem::path& path : paths) {
    const QImage icon = fileIcon(path);
    ASSERT_FALSE(icon.isNull()) << path;
    // A 64×64 image at device pixel ratio 2 is 32×32 logical pixels.
    EXPECT_EQ(icon.size(), QSize(64, 64)) << path;
    EXPECT_EQ(icon.devicePixelRatio(), 2.0) << path;
    icons.push_back(icon);
  }
  // Each of the six kinds has its own mark.
  for (std::size_t i = 0; i < 6; ++i) {
    for (std::size_t j = i + 1; j < 6; ++j) {
      EXPECT_NE(icons[i], icons[j]) << paths[i] << " and " << paths[j];
    }
  }
}

TEST_F(PlatformFileIcon, TypeComesFromTheNameAloneNotTheContent) {
  QTemporaryDir folder;
  QFile file(folder.filePath("plain-text.pdf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("just some text, not a PDF\n");
  file.close();
  // The ".pdf" file holds plain text, yet its icon equals that of a non-existent PDF path. So the
  // icon is chosen from the extension, never from the file's bytes.
  EXPECT_EQ(fileIcon(file.fileName().toStdString()), fileIcon("/nowhere/a.pdf"));
}

}  // namespace
}  // namespace velquin
