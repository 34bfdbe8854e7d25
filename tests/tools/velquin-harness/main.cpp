// SPDX-License-Identifier: GPL-3.0-or-later
// velquin-harness: drives the document engine from the command line.
//
//   velquin-harness analyze FILE [--names] [--term T]... [--progress]
//   velquin-harness redact FILE [--names] [--term T]... [--choose all|none|ID,...]
//                   (--dest DIR | --next-to-original) --fallback DIR
//
// analyze prints the analysed document as one line of JSON (with --progress also
// every progress call: [page, pages], or [page, pages, band, bands] for a page
// read in bands); redact analyses the file, redacts it with the chosen
// findings (all by default) and prints the redaction result. Exit status 0 on
// success; on a typed error 2 with {"error": case, "message": text}; 1 for a usage
// error. The work folder of a redaction lies in $TMPDIR.
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <optional>
#include <set>

#include "library/documents/AnalysisError.h"
#include "library/analysis/DocumentAnalyzer.h"
#include "library/redaction/Redactor.h"
#include "tests/tools/velquin-harness/HarnessErrors.h"
#include "tests/tools/velquin-harness/HarnessJson.h"

namespace velquin::harness {
namespace {

struct Arguments {
  QString command;
  std::filesystem::path file;
  DetectionOptions options;
  bool progress = false;
  QString choose = "all";
  std::optional<std::filesystem::path> destination;
  bool nextToOriginal = false;
  std::optional<std::filesystem::path> fallback;
};

[[noreturn]] void usage(const QString& problem) {
  std::cerr << "velquin-harness: " << problem.toStdString() << "\n"
            << "usage: velquin-harness analyze FILE [--names] [--term T]... [--progress]\n"
            << "       velquin-harness redact FILE [--names] [--term T]... "
               "[--choose all|none|ID,...] (--dest DIR | --next-to-original) --fallback DIR\n";
  std::exit(1);
}

std::filesystem::path localPath(const QString& argument) {
  return std::filesystem::path(QFile::encodeName(argument).toStdString());
}

Arguments parse(const QStringList& list) {
  if (list.size() < 3) usage("missing command or file");
  Arguments arguments;
  arguments.command = list[1];
  if (arguments.command != "analyze" && arguments.command != "redact") {
    usage("unknown command " + arguments.command);
  }
  arguments.file = localPath(list[2]);
  for (qsizetype i = 3; i < list.size(); ++i) {
    const QString& option = list[i];
    auto value = [&]() -> QString {
      if (i + 1 >= list.size()) usage(option + " needs a value");
      return list[++i];
    };
    if (option == "--names") {
      arguments.options.detectNames = true;
    } else if (option == "--term") {
      arguments.options.customTerms.push_back(value().toStdU16String());
    } else if (option == "--progress") {
      arguments.progress = true;
    } else if (option == "--choose") {
      arguments.choose = value();
    } else if (option == "--dest") {
      arguments.destination = localPath(value());
    } else if (option == "--next-to-original") {
      arguments.nextToOriginal = true;
    } else if (option == "--fallback") {
      arguments.fallback = localPath(value());
    } else {
      usage("unknown option " + option);
    }
  }
  if (arguments.command == "redact") {
    if (arguments.destination.has_value() == arguments.nextToOriginal) {
      usage("redact needs exactly one of --dest DIR and --next-to-original");
    }
    if (!arguments.fallback) usage("redact needs --fallback DIR");
  }
  return arguments;
}

std::vector<Finding> chosenFindings(const AnalyzedDocument& document, const QString& choose) {
  const std::vector<Finding> all = document.allFindings();
  if (choose == "all") return all;
  if (choose == "none") return {};
  std::set<std::int64_t> ids;
  for (const QString& part : choose.split(',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const qlonglong id = part.trimmed().toLongLong(&ok);
    if (!ok) usage("--choose takes all, none or a list of finding ids");
    ids.insert(id);
  }
  std::vector<Finding> chosen;
  for (const Finding& finding : all) {
    if (ids.count(finding.id) != 0) chosen.push_back(finding);
  }
  return chosen;
}

void print(const QJsonObject& json) {
  std::cout << QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString() << "\n";
  std::cout.flush();
}

int run(const Arguments& arguments) {
  const DocumentAnalyzer analyzer(arguments.options);
  std::vector<DocumentAnalyzer::Step> progressCalls;
  DocumentAnalyzer::Progress progress;
  if (arguments.progress) {
    progress = [&progressCalls](const DocumentAnalyzer::Step& step) { progressCalls.push_back(step); };
  }
  const AnalyzedDocument document = analyzer.analyze(arguments.file, progress).get();
  if (arguments.command == "analyze") {
    print(documentJson(document, arguments.progress ? &progressCalls : nullptr));
    return 0;
  }
  const std::vector<Finding> findings = chosenFindings(document, arguments.choose);
  const RedactionResult result =
      arguments.nextToOriginal
          ? Redactor::redactNextToOriginal(document, findings, *arguments.fallback)
          : Redactor::redact(document, findings, OutputDestination::folder(*arguments.destination),
                             *arguments.fallback);
  print(resultJson(result));
  return 0;
}

}  // namespace
}  // namespace velquin::harness

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const velquin::harness::Arguments arguments =
      velquin::harness::parse(QCoreApplication::arguments());
  try {
    return velquin::harness::run(arguments);
  } catch (...) {
    const auto [errorCase, message] = velquin::harness::describeCurrentException();
    velquin::harness::print(velquin::harness::errorJson(errorCase, message));
    return errorCase.isEmpty() ? 1 : 2;
  }
}
