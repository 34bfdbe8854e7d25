// SPDX-License-Identifier: GPL-3.0-or-later
#include <QRectF>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <unordered_set>

#include "library/documents/AnalysisError.h"
#include "library/documents/AnalyzedDocument.h"
#include "library/documents/Finding.h"
#include "library/documents/NormalizedRect.h"
#include "library/documents/SupportedFileKind.h"
#include "library/documents/TextSource.h"

namespace velquin {
namespace {

// Every finding carries an email detection for u"a@b" over UTF-16 range {0, 3}. That range matches
// the first three characters of the text that page() sets. With no boxes passed, a finding has
// nothing to locate it.
Finding finding(std::int64_t id, std::int64_t page, std::vector<NormalizedRect> boxes = {},
                DetectionCategory category = DetectionCategory::email) {
  return {id, page, Detection{category, {0, 3}, u"a@b"}, std::move(boxes)};
}

AnalyzedPage page(std::int64_t index, std::vector<Finding> findings) {
  AnalyzedPage result;
  result.index = index;
  result.text = QStringLiteral("a@b and more");
  result.findings = std::move(findings);
  return result;
}

// The ids keep their order, so comparing with EXPECT_EQ checks order as well as membership.
std::vector<std::int64_t> ids(const std::vector<Finding>& findings) {
  std::vector<std::int64_t> result;
  for (const Finding& f : findings) {
    result.push_back(f.id);
  }
  return result;
}

// box has area, line has zero width and flat has zero height. Finding 0 has a real box, so it is
// located. Finding 1 has only empty boxes, and 2 and 4 have none, so for pdf and image the
// unlocated list is {1, 2, 4}. Finding 3 mixes an empty box with a real one and so counts as
// located. For the text-based kinds the unlocated list is empty whatever the boxes are.
TEST(ModelDocument, DerivedFindingListsDependOnTheKind) {
  const NormalizedRect box{0.1, 0.2, 0.3, 0.05};
  const NormalizedRect line{0.1, 0.2, 0.0, 0.05};
  const NormalizedRect flat{0.1, 0.2, 0.3, 0.0};
  const std::vector<AnalyzedPage> threePages{
      page(0, {finding(0, 0, {box}), finding(1, 0, {line, flat})}),
      page(1, {}),
      page(2, {finding(2, 2), finding(3, 2, {line, box}), finding(4, 2)}),
  };
  const std::vector<AnalyzedPage> noFindings{page(0, {}), page(1, {})};

  struct Case {
    const char* label;
    SupportedFileKind kind;
    std::vector<AnalyzedPage> pages;
    std::vector<std::int64_t> all;
    std::vector<std::int64_t> unlocated;
  };
  const std::vector<Case> cases{
      {"no findings", SupportedFileKind::pdf, noFindings, {}, {}},
      {"pdf", SupportedFileKind::pdf, threePages, {0, 1, 2, 3, 4}, {1, 2, 4}},
      {"image", SupportedFileKind::image, threePages, {0, 1, 2, 3, 4}, {1, 2, 4}},
      {"text", SupportedFileKind::text, threePages, {0, 1, 2, 3, 4}, {}},
      {"word", SupportedFileKind::word, threePages, {0, 1, 2, 3, 4}, {}},
      {"spreadsheet", SupportedFileKind::spreadsheet, threePages, {0, 1, 2, 3, 4}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The content type stays application/pdf in every case, so only the kind changes the unlocated
    // list.
    AnalyzedDocument document{"/home/u/file", c.kind, "application/pdf", c.pages, 0};
    EXPECT_EQ(ids(document.allFindings()), c.all);
    EXPECT_EQ(ids(document.unlocatedFindings()), c.unlocated);
  }
}

// Each variant differs from base in exactly one field, and both equality and the hash must notice
// that change.
TEST(ModelFinding, EqualityAndHashCoverEveryField) {
  const Finding base = finding(3, 1, {{0.1, 0.2, 0.3, 0.4}});
  const std::hash<Finding> hash;

  std::vector<std::pair<const char*, Finding>> different;
  Finding f = base;
  f.id = 4;
  different.emplace_back("id", f);
  f = base;
  f.pageIndex = 2;
  different.emplace_back("page", f);
  f = base;
  f.detection.category = DetectionCategory::phone;
  different.emplace_back("category", f);
  f = base;
  f.detection.utf16Range.upperBound = 4;
  different.emplace_back("range", f);
  f = base;
  f.detection.value = u"a@c";
  different.emplace_back("value", f);
  f = base;
  // The value 0.40000001 differs from 0.4 by about 1e-8, so box coordinates must compare exactly,
  // not within a tolerance.
  f.boxes[0].height = 0.40000001;
  different.emplace_back("one box coordinate", f);
  f = base;
  f.boxes.clear();
  different.emplace_back("no boxes", f);
  f = base;
  // Adding a copy of the existing box must count as a change, so box count and order matter, not
  // only the set of distinct boxes.
  f.boxes.push_back(f.boxes[0]);
  different.emplace_back("a second box", f);
  for (const auto& [label, other] : different) {
    EXPECT_NE(base, other) << label;
    EXPECT_NE(hash(base), hash(other)) << label;
  }

  // 0.0 and -0.0 compare equal as doubles but have different bit patterns. Because the hashes must
  // agree here, the hash cannot come from the raw bits of the coordinates.
  Finding positiveZero = finding(0, 0, {{0.0, 0.5, 0.0, 0.1}});
  Finding negativeZero = finding(0, 0, {{-0.0, 0.5, -0.0, 0.1}});
  EXPECT_EQ(positiveZero, negativeZero);
  EXPECT_EQ(hash(positiveZero), hash(negativeZero));

  // different[5] is the "one box coordinate" variant. The second copy of base collapses into the
  // first, leaving 2 entries.
  const std::unordered_set<Finding> set{base, different[5].second, base};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(base.category(), DetectionCategory::email);
  EXPECT_EQ(base.value(), u"a@b");
}

// Counts follow the category order, not the input order: iban comes before phone even though phone
// appears first. The two phone findings merge into a count of 2, and an empty input gives an empty
// list.
TEST(ModelFinding, CategoryCountsFollowCategoryOrder) {
  const std::vector<Finding> findings{
      finding(0, 0, {}, DetectionCategory::phone), finding(1, 0, {}, DetectionCategory::iban),
      finding(2, 0, {}, DetectionCategory::phone), finding(3, 0, {}, DetectionCategory::customTerm)};
  const std::vector<std::pair<DetectionCategory, std::size_t>> expected{
      {DetectionCategory::iban, 1}, {DetectionCategory::phone, 2}, {DetectionCategory::customTerm, 1}};
  EXPECT_EQ(Finding::categoryCounts(findings), expected);
  EXPECT_TRUE(Finding::categoryCounts({}).empty());
}

// Touching edges or corners do not intersect, and a zero-size rectangle never intersects anything.
// A negative width is normalised: {0.5, 0, -0.3, 0.5} covers x 0.2 to 0.5 and so overlaps 0.3 to
// 0.4. Nothing is clamped to the unit square, so 0.9 to 1.4 overlaps 1.2 to 1.3. Each pair is also
// checked in swapped order for symmetry.
TEST(ModelRect, IntersectsAgreesWithQRectF) {
  struct Case {
    const char* label;
    NormalizedRect a;
    NormalizedRect b;
    bool expected;
  };
  const std::vector<Case> cases{
      {"overlapping", {0, 0, 0.5, 0.5}, {0.25, 0.25, 0.5, 0.5}, true},
      {"contained", {0, 0, 1, 1}, {0.4, 0.4, 0.1, 0.1}, true},
      {"touching right edge", {0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, false},
      {"touching bottom edge", {0, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, false},
      {"touching corner", {0, 0, 0.5, 0.5}, {0.5, 0.5, 0.1, 0.1}, false},
      {"zero width inside", {0, 0, 1, 1}, {0.5, 0.5, 0, 0.2}, false},
      {"zero height inside", {0, 0, 1, 1}, {0.5, 0.5, 0.2, 0}, false},
      {"zero size with itself", {0.5, 0.5, 0, 0}, {0.5, 0.5, 0, 0}, false},
      {"apart", {0, 0, 0.1, 0.1}, {0.8, 0.8, 0.1, 0.1}, false},
      {"negative width", {0.5, 0, -0.3, 0.5}, {0.3, 0.1, 0.1, 0.1}, true},
      {"negative height apart", {0, 0.5, 0.5, -0.3}, {0, 0.6, 0.5, 0.1}, false},
      {"beyond the page", {0.9, 0.9, 0.5, 0.5}, {1.2, 1.2, 0.1, 0.1}, true},
  };
  for (const Case& c : cases) {
    const QRectF qa(c.a.x, c.a.y, c.a.width, c.a.height);
    const QRectF qb(c.b.x, c.b.y, c.b.width, c.b.height);
    EXPECT_EQ(qa.intersects(qb), c.expected) << c.label << " (Qt)";
    EXPECT_EQ(c.a.intersects(c.b), c.expected) << c.label;
    EXPECT_EQ(c.b.intersects(c.a), c.expected) << c.label << " (swapped)";
  }
}

// A zero or NaN width or height means empty, but a negative width does not. isLocated needs at
// least one non-empty box: two empty boxes fail, while one empty box plus one real box passes.
TEST(ModelRect, EmptyMeansNoArea) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::pair<NormalizedRect, bool>> cases{
      {{0.1, 0.1, 0.2, 0.1}, false}, {{0.1, 0.1, -0.2, 0.1}, false}, {{0.1, 0.1, 0.0, 0.1}, true},
      {{0.1, 0.1, 0.2, 0.0}, true},  {{0, 0, 0, 0}, true},            {{0.1, 0.1, nan, 0.1}, true},
  };
  for (const auto& [rect, empty] : cases) {
    EXPECT_EQ(rect.isEmpty(), empty) << rect.x << " " << rect.width << "x" << rect.height;
  }
  EXPECT_FALSE(finding(0, 0).isLocated());
  EXPECT_FALSE(finding(0, 0, {cases[2].first, cases[3].first}).isLocated());
  EXPECT_TRUE(finding(0, 0, {cases[2].first, cases[0].first}).isLocated());
}

// x and width scale by the first argument, y and height by the second. So 0.25*800 = 200, 0.5*600
// = 300, 0.5*800 = 400 and 0.125*600 = 75. There is no clamping and no vertical flip.
TEST(ModelRect, ScaledKeepsTopLeftOrientation) {
  const NormalizedRect rect{0.25, 0.5, 0.5, 0.125};
  EXPECT_EQ(rect.scaled(800, 600), (PageRect{200, 300, 400, 75}));
  const NormalizedRect outside{-0.5, 1.5, 2, 0};
  EXPECT_EQ(outside.scaled(10, 10), (PageRect{-5, 15, 20, 0}));
}

// Parsing is exact: no case folding and no trimming, so "OCR", "ocr " and "" all fail. Each valid
// raw value must also round-trip through rawValue.
TEST(ModelRawValues, AreExactAndCaseSensitive) {
  const std::vector<std::pair<std::string, std::optional<TextSource>>> sources{
      {"plainText", TextSource::plainText}, {"pdfText", TextSource::pdfText},
      {"ocr", TextSource::ocr},             {"document", TextSource::document},
      {"cells", TextSource::cells},         {"OCR", std::nullopt},
      {"Ocr", std::nullopt},                {"ocr ", std::nullopt},
      {"", std::nullopt},                   {"plaintext", std::nullopt},
  };
  for (const auto& [raw, expected] : sources) {
    EXPECT_EQ(textSourceFromRawValue(raw), expected) << raw;
    if (expected) {
      EXPECT_EQ(rawValue(*expected), raw);
    }
  }
  const std::vector<std::pair<std::string, std::optional<SupportedFileKind>>> kinds{
      {"image", SupportedFileKind::image}, {"pdf", SupportedFileKind::pdf},
      {"text", SupportedFileKind::text},   {"word", SupportedFileKind::word},
      {"spreadsheet", SupportedFileKind::spreadsheet},
      {"PDF", std::nullopt},               {"Spreadsheet", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [raw, expected] : kinds) {
    EXPECT_EQ(supportedFileKindFromRawValue(raw), expected) << raw;
  }
  // allSupportedFileKinds must list the kinds in this fixed order.
  std::vector<std::string_view> order;
  for (SupportedFileKind kind : allSupportedFileKinds()) {
    order.push_back(rawValue(kind));
  }
  EXPECT_EQ(order, (std::vector<std::string_view>{"image", "pdf", "text", "word", "spreadsheet"}));
  // The text-based kinds are the same three whose unlocated list came out empty in
  // DerivedFindingListsDependOnTheKind.
  EXPECT_FALSE(isTextBased(SupportedFileKind::image));
  EXPECT_FALSE(isTextBased(SupportedFileKind::pdf));
  EXPECT_TRUE(isTextBased(SupportedFileKind::text));
  EXPECT_TRUE(isTextBased(SupportedFileKind::word));
  EXPECT_TRUE(isTextBased(SupportedFileKind::spreadsheet));
}

// Each error's description and what() must match its message. Two errors are equal only when their
// cases match. The factory and the Case constructor must hash alike, and the error must be
// catchable as std::exception.
TEST(ModelAnalysisError, MessagesAndEqualityByCase) {
  const std::vector<std::pair<AnalysisError, std::string>> cases{
      {AnalysisError::unsupportedType(), "Not supported yet"},
      {AnalysisError::unreadable(), "Couldn't read the file"},
      {AnalysisError::passwordProtected(), "This PDF is password-protected"},
      {AnalysisError::noPages(), "The file is empty"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const AnalysisError& error = cases[i].first;
    EXPECT_EQ(error.errorDescription(), cases[i].second);
    EXPECT_STREQ(error.what(), cases[i].second.c_str());
    for (std::size_t j = 0; j < cases.size(); ++j) {
      EXPECT_EQ(error == cases[j].first, i == j);
    }
  }
  EXPECT_EQ(std::hash<AnalysisError>{}(AnalysisError::unreadable()),
            std::hash<AnalysisError>{}(AnalysisError(AnalysisError::Case::unreadable)));
  try {
    throw AnalysisError::noPages();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "The file is empty");
  }
}

}  // namespace
}  // namespace velquin
