// SPDX-License-Identifier: GPL-3.0-or-later
// Image originals for the end-to-end tests, made at test time with Qt and the
// command-line tools: the planted lines drawn in black, and every kind of metadata
// (EXIF with GPS, Artist, Software and dates, XMP, IPTC, ICC, comments) written by
// exiftool where the format can hold it. Also the checks a recipient would run on
// a copy: which exiftool groups and tags it shows.
#pragma once

#include <QColorSpace>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include "library/images/ImageWriter.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin::testing {

inline const QStringList kMetadataArguments{
    "-q", "-q", "-overwrite_original", "-m",
    "-EXIF:Artist=Mario Rossi", "-EXIF:Software=Scanner 9", "-EXIF:ModifyDate=2024:05:01 14:03:07",
    "-EXIF:DateTimeOriginal=2024:05:01 14:03:07", "-GPSLatitude=45.46", "-GPSLatitudeRef=N",
    "-GPSLongitude=9.19", "-GPSLongitudeRef=E", "-XMP-dc:Description=IT60X0542811101000000123456",
    "-IPTC:Caption-Abstract=mario.rossi@example.com"};

// Writes every metadata kind exiftool can put into `file`; false when exiftool fails.
inline bool addMetadata(const QString& file, const QStringList& extra = {}) {
  const CommandResult result = runCommand("exiftool", kMetadataArguments + extra + QStringList{file});
  return result.exitCode == 0;
}

// The planted lines drawn on white, with an sRGB colour space so Qt embeds an ICC
// profile.
inline QImage plantedPicture(QSize size = {1100, 360}) {
  QImage image = drawTextImage(plantedLines(), size, 30);
  image.setColorSpace(QColorSpace::SRgb);
  return image;
}

// The planted lines in black on a fully transparent background.
inline QImage transparentPlantedPicture(QSize size = {1100, 360}) {
  return drawTextImage(plantedLines(), size, 30, Qt::transparent,
                       QImage::Format_ARGB32_Premultiplied);
}

struct ExifToolEntry {
  QString group;
  QString tag;
};

inline std::vector<ExifToolEntry> exifToolEntries(const QString& file) {
  const CommandResult result = runCommand("exiftool", {"-a", "-G1", "-s", file});
  std::vector<ExifToolEntry> entries;
  static const QRegularExpression line("^\\[([^\\]]+)\\]\\s+(\\S+)\\s*:");
  for (const QString& text : QString::fromUtf8(result.out).split('\n', Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch match = line.match(text);
    if (match.hasMatch()) entries.push_back({match.captured(1), match.captured(2)});
  }
  return entries;
}

// The exiftool groups and tags of `file` that a redacted copy must not show: any
// group outside System, File, ExifTool, Composite and `formatGroups`, any tag
// outside `allowedFormatTags` in the format's IFD groups, and any tag that names
// a comment, author, software, date, location, XMP, IPTC or ICC profile.
inline QStringList forbiddenMetadata(const QString& file, const QSet<QString>& formatGroups) {
  static const QSet<QString> baseGroups{"System", "File", "ExifTool", "Composite"};
  static const QSet<QString> tiffStructure{
      "SubfileType", "ImageWidth", "ImageHeight", "BitsPerSample", "Compression",
      "PhotometricInterpretation", "StripOffsets", "SamplesPerPixel", "RowsPerStrip",
      "StripByteCounts", "PlanarConfiguration", "ExtraSamples", "Predictor", "SampleFormat",
      "Orientation", "XResolution", "YResolution", "ResolutionUnit", "FillOrder", "PageNumber"};
  static const QRegularExpression forbiddenTag(
      "Comment|Artist|Software|Date|GPS|XMP|IPTC|ICC|Profile|Description|Caption|Copyright|"
      "Make|Model|Author|Title|Keywords",
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression ifdGroup("^IFD\\d+$");
  QStringList forbidden;
  for (const ExifToolEntry& entry : exifToolEntries(file)) {
    const QString name = entry.group + ":" + entry.tag;
    if (baseGroups.contains(entry.group)) {
      if (entry.group == "Composite" && forbiddenTag.match(entry.tag).hasMatch()) {
        forbidden << name;
      }
      continue;
    }
    const bool ifd = ifdGroup.match(entry.group).hasMatch();
    if (!formatGroups.contains(entry.group) && !(ifd && formatGroups.contains("IFD"))) {
      forbidden << name;
    } else if (ifd && !tiffStructure.contains(entry.tag)) {
      forbidden << name;
    } else if (forbiddenTag.match(entry.tag).hasMatch()) {
      forbidden << name;
    }
  }
  return forbidden;
}

// Whether exiftool sees metadata of every kind in an original made above: at
// least an author or software tag, plus XMP or a comment.
inline bool carriesMetadata(const QString& file) {
  return forbiddenMetadata(file, {}).size() >= 2;
}

}  // namespace velquin::testing
