// SPDX-License-Identifier: GPL-3.0-or-later
// ocr_eval: how many planted identifiers the analyzer finds on screenshots,
// photos and scanned pages, and how many stay readable in the redacted copies.
//
//   ocr_eval [--seed N] [--only TEXT] [--jobs N] [--no-copies] [--misses] [--keep DIR]
//
// Every case of evaluationCases() (or those whose variant name contains TEXT) is
// drawn with its own generator seeded from N and the
// case's index, written as the variant's file (PNG, JPEG or a one-page PDF) and
// analysed with the default options. A planted value counts as found when one
// finding of its category has boxes over at least half of the value's ink; its
// coverage is the share of its ink under that finding's boxes. Unless
// --no-copies, every finding is then redacted and `tesseract` (ita+eng) reads the
// copy at its own size and enlarged twice (a PDF copy through `pdftoppm -r 300`);
// a value is readable when its letters and digits appear in that output in order,
// spaces ignored. Prints the fractions per category, text size, variant, theme
// and font; --misses also lists every value not found with the recognised line
// that holds its label. --jobs N splits the cases over N child processes (each
// runs every N-th case with --shard K/N --records and prints one record a value).
// For information only: nothing fails on a low figure.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>

#include "bench/ocr/EvaluationImages.h"
#include "library/analysis/DocumentAnalyzer.h"
#include "library/redaction/Redactor.h"

namespace {

using namespace velquin;
using namespace velquin::evaluation;

struct Options {
  unsigned seed = 1;
  QString only;
  int jobs = 1;
  int shard = 0;
  int shards = 1;
  bool records = false;
  bool copies = true;
  bool misses = false;
  QString keep;
};

// One planted value's outcome, keyed by what the tables group on.
struct Record {
  QStringList keys;  // category, value kind, variant, theme, font, size table, size
  bool found = false;
  bool covered = false;
  bool readable = false;
};

struct Tally {
  int values = 0;
  int found = 0;
  int covered = 0;
  int readableFound = 0;
  int readableMissed = 0;
};

using Table = std::map<QString, Tally>;

const QStringList kTables{"category", "value", "variant", "theme", "font"};

Options parse(const QStringList& arguments) {
  Options options;
  for (int index = 1; index < arguments.size(); ++index) {
    const QString& argument = arguments[index];
    const QString next = index + 1 < arguments.size() ? arguments[index + 1] : QString();
    if (argument == "--seed") {
      options.seed = next.toUInt();
      ++index;
    } else if (argument == "--only") {
      options.only = next;
      ++index;
    } else if (argument == "--jobs") {
      options.jobs = std::max(1, next.toInt());
      ++index;
    } else if (argument == "--shard") {
      options.shard = next.section('/', 0, 0).toInt();
      options.shards = std::max(1, next.section('/', 1, 1).toInt());
      ++index;
    } else if (argument == "--keep") {
      options.keep = next;
      ++index;
    } else if (argument == "--records") {
      options.records = true;
    } else if (argument == "--no-copies") {
      options.copies = false;
    } else if (argument == "--misses") {
      options.misses = true;
    } else {
      std::fprintf(stderr, "ocr_eval: unknown argument %s\n", qPrintable(argument));
      std::exit(1);
    }
  }
  return options;
}

// The recipient's tools run with one OpenMP thread, so that several jobs' tesseract
// commands do not fight over the processors.
QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("OMP_THREAD_LIMIT", "1");
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  process.waitForFinished(-1);
  return QString::fromUtf8(process.readAllStandardOutput());
}

QString compact(const QString& text) {
  QString result;
  for (const QChar character : text) {
    if (!character.isSpace()) result += character;
  }
  return result;
}

QString writeCase(const EvaluationCase& evaluationCase, const QImage& image, const QDir& folder) {
  const QString stem = folder.filePath(QString("case-%1").arg(evaluationCase.index, 3, 10, QChar('0')));
  switch (evaluationCase.variant) {
    case Variant::screenshotPng:
      image.save(stem + ".png", "PNG");
      return stem + ".png";
    case Variant::screenshotJpeg:
      image.save(stem + ".jpg", "JPEG", 70);
      return stem + ".jpg";
    case Variant::photo:
      image.save(stem + ".jpg", "JPEG", 85);
      return stem + ".jpg";
    case Variant::scan200:
    case Variant::scan300:
      image.save(stem + ".jpg", "JPEG", 75);
      run("img2pdf", {stem + ".jpg", "-o", stem + ".pdf"});
      QFile::remove(stem + ".jpg");
      return stem + ".pdf";
  }
  return {};
}

// The share of `ink` under `boxes` (fractions of an image of `size`).
double coverage(const std::vector<QPointF>& ink, const std::vector<NormalizedRect>& boxes, QSizeF size) {
  if (ink.empty()) return 0;
  int inside = 0;
  for (const QPointF& point : ink) {
    for (const NormalizedRect& box : boxes) {
      const PageRect pixels = box.scaled(size.width(), size.height());
      if (point.x() >= pixels.x && point.x() <= pixels.x + pixels.width && point.y() >= pixels.y &&
          point.y() <= pixels.y + pixels.height) {
        ++inside;
        break;
      }
    }
  }
  return static_cast<double>(inside) / static_cast<double>(ink.size());
}

// What a recipient's `tesseract` reads in the copy, at its own size and enlarged.
QString readCopy(const std::filesystem::path& copy, const QDir& folder) {
  QString image = QString::fromStdString(copy.string());
  if (image.endsWith(".pdf")) {
    run("pdftoppm", {"-r", "300", "-png", "-singlefile", image, folder.filePath("copy-page")});
    image = folder.filePath("copy-page.png");
  }
  const QString enlarged = folder.filePath("copy-2x.png");
  const QImage original(image);
  original.scaled(original.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(enlarged);
  return run("tesseract", {image, "-", "-l", "ita+eng"}) + "\n" + run("tesseract", {enlarged, "-", "-l", "ita+eng"});
}

QString lineWith(const QString& text, const QString& label) {
  for (const QString& line : text.split('\n')) {
    if (line.contains(label.chopped(1))) return line;
  }
  return "(label not read)";
}

// Draws, analyses and (unless --no-copies) redacts the cases of this shard.
std::vector<Record> evaluate(const Options& options) {
  QTemporaryDir temporary;
  const QDir folder(options.keep.isEmpty() ? temporary.path() : options.keep);
  folder.mkpath(".");
  folder.mkpath("copies");
  folder.mkpath("fallback");
  std::vector<Record> records;
  for (const EvaluationCase& evaluationCase : evaluationCases()) {
    const QString variant = variantName(evaluationCase.variant);
    if (!options.only.isEmpty() && !variant.contains(options.only)) continue;
    if (evaluationCase.index % options.shards != options.shard) continue;
    std::mt19937 random(options.seed * 1000003u + static_cast<unsigned>(evaluationCase.index));
    const EvaluationImage drawn = drawCase(evaluationCase, random);
    const QString path = writeCase(evaluationCase, drawn.image, folder);
    AnalyzedDocument document;
    try {
      document = DocumentAnalyzer().analyzeSynchronously(std::filesystem::path(path.toStdString()));
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(path), error.what());
      continue;
    }
    const AnalyzedPage& page = document.pages.at(0);

    QString copyText;
    if (options.copies) {
      const RedactionResult result =
          Redactor::redact(document, page.findings, OutputDestination::folder(folder.filePath("copies").toStdString()),
                           folder.filePath("fallback").toStdString());
      copyText = compact(readCopy(result.outputURL, folder));
      std::filesystem::remove(result.outputURL);
    }

    const QString theme = evaluationCase.isScan() ? "paper" : evaluationCase.dark ? "dark" : "light";
    const QString size = evaluationCase.isScan() ? QString("%1 pt").arg(evaluationCase.textSize)
                                                 : QString("%1 px").arg(evaluationCase.textSize, 2);
    for (const PlacedValue& placed : drawn.values) {
      double best = 0;
      for (const Finding& finding : page.findings) {
        if (finding.detection.category != placed.value.category) continue;
        best = std::max(best, coverage(placed.ink, finding.boxes, QSizeF(drawn.image.size())));
      }
      Record record;
      record.keys = {QString::fromUtf8(rawValue(placed.value.category).data()), placed.value.kind, variant, theme,
                     evaluationCase.font, evaluationCase.isScan() ? "scan text size" : "screen text size", size};
      record.found = best >= 0.5;
      record.covered = best >= 0.95;
      record.readable = options.copies && copyText.contains(compact(placed.value.text));
      records.push_back(record);
      if (options.misses && !record.found) {
        std::fprintf(stderr, "miss  case %d %s %s %s %s: %s  read: %s\n", evaluationCase.index, qPrintable(variant),
                     qPrintable(evaluationCase.font), qPrintable(size), qPrintable(theme),
                     qPrintable(placed.value.text), qPrintable(lineWith(page.text, placed.value.label)));
      }
    }
  }
  return records;
}

QString recordLine(const Record& record) {
  return QString("record|%1|%2|%3|%4").arg(record.keys.join('|')).arg(record.found).arg(record.covered).arg(record.readable);
}

std::optional<Record> parseRecord(const QString& line) {
  const QStringList fields = line.split('|');
  if (fields.size() != 11 || fields[0] != "record") return std::nullopt;
  return Record{fields.mid(1, 7), fields[8] == "1", fields[9] == "1", fields[10] == "1"};
}

// Runs the shards in child processes and gathers their records.
std::vector<Record> evaluateInChildren(const Options& options, const QStringList& arguments) {
  std::vector<std::unique_ptr<QProcess>> children;
  for (int shard = 0; shard < options.jobs; ++shard) {
    QStringList childArguments = arguments.mid(1);
    const qsizetype jobs = childArguments.indexOf("--jobs");
    childArguments.remove(jobs, 2);
    childArguments << "--shard" << QString("%1/%2").arg(shard).arg(options.jobs) << "--records";
    auto child = std::make_unique<QProcess>();
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(arguments[0], childArguments);
    children.push_back(std::move(child));
  }
  std::vector<Record> records;
  for (const auto& child : children) {
    child->waitForFinished(-1);
    for (const QString& line : QString::fromUtf8(child->readAllStandardOutput()).split('\n')) {
      if (const auto record = parseRecord(line)) records.push_back(*record);
    }
  }
  return records;
}

void print(const QString& title, const Table& table, bool copies) {
  std::printf("\n%-22s %7s %7s %9s%s\n", qPrintable(title), "values", "found", "boxed95",
              copies ? "  readable(found/missed)" : "");
  for (const auto& [key, tally] : table) {
    std::printf("%-22s %7d %7.3f %9.3f", qPrintable(key), tally.values, double(tally.found) / tally.values,
                tally.found == 0 ? 0.0 : double(tally.covered) / tally.found);
    if (copies) std::printf("  %d/%d", tally.readableFound, tally.readableMissed);
    std::printf("\n");
  }
}

void printTables(const std::vector<Record>& records, bool copies) {
  std::map<QString, Table> tables;
  Tally total;
  for (const Record& record : records) {
    const auto count = [&](Tally& tally) {
      ++tally.values;
      tally.found += record.found;
      tally.covered += record.found && record.covered;
      tally.readableFound += record.found && record.readable;
      tally.readableMissed += !record.found && record.readable;
    };
    count(total);
    for (qsizetype index = 0; index < kTables.size(); ++index) count(tables[kTables[index]][record.keys[index]]);
    count(tables[record.keys[5]][record.keys[6]]);
  }
  for (const auto& [title, table] : tables) print(title, table, copies);
  print("all", Table{{"all", total}}, copies);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  const Options options = parse(arguments);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<Record> records =
      options.jobs > 1 ? evaluateInChildren(options, arguments) : evaluate(options);
  if (options.records) {
    for (const Record& record : records) std::printf("%s\n", qPrintable(recordLine(record)));
    return 0;
  }
  std::printf("seed %u, %zu values, %.0f s\n", options.seed, records.size(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  printTables(records, options.copies);
  return 0;
}
