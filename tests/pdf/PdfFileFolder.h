// SPDX-License-Identifier: GPL-3.0-or-later
// A test fixture owning a temporary folder for the PDF files a test writes.
// write() stores `bytes` under `name` in the folder (a failed write fails the
// test) and gives the file's path; writeNamed() does the same under a name given
// as bytes, which need not be UTF-8; folderPath() gives the path of `name` in the
// folder without writing anything. The folder and its files go with the test.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ImageTestTools.h"

namespace velquin::testing {

class PdfFileFolder : public ::testing::Test {
 protected:
  // QTemporaryDir cannot remove files whose names are not UTF-8.
  void TearDown() override {
    std::error_code error;
    std::filesystem::remove_all(QFile::encodeName(folder_.path()).toStdString(), error);
  }

  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = folder_.filePath(name);
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
  }
  std::filesystem::path writeNamed(const std::string& name, const QByteArray& bytes) {
    const std::filesystem::path path = std::filesystem::path(QFile::encodeName(folder_.path()).toStdString()) / name;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.constData(), bytes.size());
    EXPECT_TRUE(out.flush()) << path;
    return path;
  }
  QString folderPath(const QString& name) const { return folder_.filePath(name); }

 private:
  QTemporaryDir folder_;
};

}  // namespace velquin::testing
