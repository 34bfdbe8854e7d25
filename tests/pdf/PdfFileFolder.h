// SPDX-License-Identifier: GPL-3.0-or-later
// A test fixture owning a temporary folder for the PDF files a test writes.
// write() stores `bytes` under `name` in the folder (a failed write fails the
// test) and gives the file's path; folderPath() gives the path of `name` in the
// folder without writing anything. The folder and its files go with the test.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/ImageTestTools.h"

namespace velquin::testing {

class PdfFileFolder : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = folder_.filePath(name);
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
  }
  QString folderPath(const QString& name) const { return folder_.filePath(name); }

 private:
  QTemporaryDir folder_;
};

}  // namespace velquin::testing
