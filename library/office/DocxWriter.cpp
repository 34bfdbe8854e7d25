// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/DocxWriter.h"

#include "library/office/ZipWriter.h"

#include <cmath>
#include <string>

namespace velquin {

namespace {

// Declares defaults for .rels and .xml and the main-document type for "/word/document.xml". This
// must name the same part that docxData writes.
constexpr std::string_view contentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

// The one officeDocument relationship, which points readers to "word/document.xml".
constexpr std::string_view packageRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

constexpr std::string_view documentStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";

constexpr std::string_view documentEnd = "</w:body></w:document>";

constexpr std::string_view paragraphOpening = "<w:p><w:pPr/>";

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Callers pass a code point that is not a surrogate and is at most 0x10FFFF. U+00E9 gives 0xC3
// 0xA9: 0xE9 >> 6 is 3, so 0xC3, and 0xE9 & 0x3F is 0x29, so 0xA9.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Appends a code point escaped for XML text or attribute content.
void appendEscaped(std::string& out, char32_t c, bool attribute) {
  // A raw CR would become LF under XML line-end handling when read back, so it is written as
  // &#13;. '"' needs escaping only inside attribute quotes.
  switch (c) {
    case U'&': out += "&amp;"; return;
    case U'<': out += "&lt;"; return;
    case U'>': out += "&gt;"; return;
    case U'"':
      out += attribute ? "&quot;" : "\"";
      return;
    case U'\r': out += "&#13;"; return;
    default: appendUtf8(out, c); return;
  }
}

// Rejects C0 controls except TAB, LF and CR, plus U+FFFE and U+FFFF. Callers pair or drop
// surrogates first, so they are not tested here.
bool isXmlCharacter(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}

// A valid pair is combined: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Lone
// surrogates and forbidden characters are dropped.
std::string attributeValue(const QString& value) {
  std::string out;
  const std::u16string_view units(reinterpret_cast<const char16_t*>(value.constData()), value.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (isHigh(units[i]) && i + 1 < units.size() && isLow(units[i + 1])) {
      c = 0x10000 + ((units[i] - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (isHigh(units[i]) || isLow(units[i])) {
      continue;
    }
    if (isXmlCharacter(c)) appendEscaped(out, c, true);
  }
  return out;
}

class DocumentBuilder {
 public:
  explicit DocumentBuilder(const StopCheck& stop) : stops_(stop) {}

  // Runs are taken in order, and `position` marks how far the text has been written. Text after
  // the last run's end is not written.
  std::string build(const RichText& rich) {
    out_.reserve(static_cast<std::size_t>(rich.length()) * 2 + 512);
    out_ += documentStart;
    const std::u16string_view text(reinterpret_cast<const char16_t*>(rich.text().constData()), rich.length());
    std::size_t position = 0;
    for (const RichTextRun& run : rich.runs()) {
      stops_.step();
      std::size_t end = static_cast<std::size_t>(run.start + run.length);
      // A surrogate pair split between two runs is written whole with the first.
      if (end > position && end < text.size() && isHigh(text[end - 1]) && isLow(text[end])) ++end;
      // A run ending at or before `position` writes nothing. This covers an empty run, or one
      // whose only unit was taken by the pair step: a run ending at 5 with a pair at 4–5 writes
      // through 6, so a next run ending at 6 is skipped.
      if (end <= position) continue;
      segment(text, position, end, run.attributes);
      position = end;
    }
    if (paragraphOpen_) closeParagraph();
    out_ += documentEnd;
    return std::move(out_);
  }

 private:
  // "\n" opens a paragraph if none is open, then closes it, so consecutive newlines give empty
  // <w:p/>. Dropped characters (U+FFFC, forbidden ones, lone surrogates) open neither a paragraph
  // nor a run. A change of attributes starts a new run.
  void segment(std::u16string_view text, std::size_t from, std::size_t to, const RichTextAttributes& a) {
    for (std::size_t i = from; i < to; ++i) {
      const char16_t unit = text[i];
      if (unit == u'\n') {
        if (!paragraphOpen_) openParagraph();
        closeParagraph();
        continue;
      }
      char32_t c = unit;
      if (isHigh(unit) && i + 1 < to && isLow(text[i + 1])) {
        c = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else if (isHigh(unit) || isLow(unit)) {
        continue;
      }
      if (!isXmlCharacter(c) || c == 0xFFFC) continue;
      if (!paragraphOpen_) openParagraph();
      if (!runOpen_ || !(runAttributes_ == a)) openRun(a);
      // w:tab and w:br cannot sit inside w:t, so the text element is closed first; the next text
      // opens a new w:t in the same run.
      if (c == U'\t' || c == 0x2028) {
        closeText();
        out_ += c == U'\t' ? "<w:tab/>" : "<w:br/>";
      } else {
        if (!textOpen_) {
          out_ += "<w:t xml:space=\"preserve\">";
          textOpen_ = true;
        }
        appendEscaped(out_, c, false);
      }
    }
  }

  // A paragraph with content opens with an empty <w:pPr/>: line-oriented extractors
  // find paragraphs by "<w:p" followed by more characters before ">".
  void openParagraph() {
    paragraphOpen_ = true;
    paragraphStart_ = out_.size();
    out_ += paragraphOpening;
  }

  void closeParagraph() {
    stops_.step();
    closeRun();
    // When nothing followed the opening, the paragraph is cut back to its start and written as
    // <w:p/>.
    if (out_.size() == paragraphStart_ + paragraphOpening.size()) {
      out_.resize(paragraphStart_);
      out_ += "<w:p/>";
    } else {
      out_ += "</w:p>";
    }
    paragraphOpen_ = false;
  }

  void openRun(const RichTextAttributes& a) {
    closeRun();
    out_ += "<w:r>";
    std::string properties;
    if (!a.fontFamily.isEmpty()) {
      const std::string family = attributeValue(a.fontFamily);
      properties += "<w:rFonts w:ascii=\"" + family + "\" w:hAnsi=\"" + family + "\" w:cs=\"" + family + "\"/>";
    }
    if (a.bold) properties += "<w:b/>";
    if (a.italic) properties += "<w:i/>";
    if (a.fontSize > 0) {
      // Sizes are capped at 1638 points (3276 half-points): 10.5 points gives 21. A size that
      // rounds to 0 half-points writes no w:sz.
      const long halfPoints = std::lround(std::min(a.fontSize, 1638.0) * 2);
      if (halfPoints > 0) properties += "<w:sz w:val=\"" + std::to_string(halfPoints) + "\"/>";
    }
    if (a.underline) properties += "<w:u w:val=\"single\"/>";
    // Properties are written in a fixed order (rFonts, b, i, sz, u), and an empty rPr is not
    // written.
    if (!properties.empty()) out_ += "<w:rPr>" + properties + "</w:rPr>";
    runOpen_ = true;
    runAttributes_ = a;
  }

  void closeText() {
    if (textOpen_) out_ += "</w:t>";
    textOpen_ = false;
  }

  void closeRun() {
    closeText();
    if (runOpen_) out_ += "</w:r>";
    runOpen_ = false;
  }

  // Stepped once per run and once per closed paragraph.
  StopCounter stops_;
  std::string out_;
  std::size_t paragraphStart_ = 0;
  bool paragraphOpen_ = false;
  bool runOpen_ = false;
  bool textOpen_ = false;
  RichTextAttributes runAttributes_;
};

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

// The three entries are added in a fixed order. The same stop is checked while building
// document.xml and while archiving.
QByteArray docxData(const RichText& text, const StopCheck& stop) {
  ZipWriter writer;
  writer.add("[Content_Types].xml", bytesOf(contentTypes));
  writer.add("_rels/.rels", bytesOf(packageRelationships));
  writer.add("word/document.xml", bytesOf(DocumentBuilder(stop).build(text)));
  const std::vector<std::uint8_t> archive = writer.archiveData(stop);
  return QByteArray(reinterpret_cast<const char*>(archive.data()), static_cast<qsizetype>(archive.size()));
}

}  // namespace velquin
