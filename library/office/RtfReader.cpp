// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/RtfReader.h"

#include "library/office/FieldInstruction.h"

#include <unicode/ucnv.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace velquin {

namespace {

// Used until \ansicpg sets another page, and by decode whenever no converter opens for the
// requested page.
constexpr int defaultCodePage = 1252;

// Windows code page of an RTF \fcharsetN, or 0 when the charset follows the document.
int codePageOfCharset(int charset) {
  switch (charset) {
    case 238: return 1250;
    case 204: return 1251;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 163: return 1258;
    case 222: return 874;
    case 128: return 932;
    case 134: return 936;
    case 129: return 949;
    case 136: return 950;
    default: return 0;
  }
}

// When one of these words appears, word() marks the group skipped, so none of its text reaches the
// result. "fldinst" is listed here and is also the start of instruction collection.
const std::set<std::string_view>& skippedDestinations() {
  static const std::set<std::string_view> names{
      "colortbl", "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
      "footerr", "footerf", "footnote", "annotation", "atnid", "atnauthor", "atndate", "atnref", "fldinst",
      "listtext", "pntext", "pntxta", "pntxtb", "xe", "tc", "txe", "rxe", "sp", "shprslt", "template",
      "filetbl", "revtbl", "rsidtbl", "listtable", "listoverridetable", "generator", "private", "datafield",
      "themedata", "colorschememapping", "datastore", "latentstyles", "pgdsctbl", "pnseclvl", "bkmkstart",
      "bkmkend", "objdata", "objclass", "objname", "result", "ftnsep", "ftnsepc", "ftncn", "aftnsep",
      "aftnsepc", "aftncn", "docvar", "mmath", "nesttableprops", "xmlnstbl", "fchars", "lchars"};
  return names;
}

// Destinations that follow "\*" and still hold main-story content.
const std::set<std::string_view>& knownStarDestinations() {
  static const std::set<std::string_view> names{"shppict", "shpinst", "ud", "fldinst"};
  return names;
}

struct Font {
  // Code page 0 means the document's code page applies.
  int codePage = 0;
  QString name;
};

// Each "{" pushes a copy of the enclosing group's state, so formatting and flags set inside a
// group revert at its "}".
struct GroupState {
  RichTextAttributes attributes;
  int codePage = 0;  // 0: the document's code page
  int unicodeSkip = 1;
  bool skip = false;
  bool uprFallback = false;
  bool deleted = false;
  bool hidden = false;
  bool fontTable = false;
  bool instruction = false;
  bool nonShapePicture = false;
  // Set by "\*"; only the next control word sees it, and a new group clears it.
  bool afterStar = false;
};

// Keeps one ICU converter per code page, including failed opens stored as null so they are not
// retried; the destructor closes them all.
class Converters {
 public:
  ~Converters() {
    for (auto& [page, converter] : converters_) ucnv_close(converter);
  }
  QString decode(const std::string& bytes, int codePage) {
    UConverter* converter = open(codePage);
    if (!converter) converter = open(defaultCodePage);
    // Allows two UTF-16 units per input byte, plus two more.
    std::u16string out(bytes.size() * 2 + 2, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    // Converters are reused across calls, so any state left by the previous call is cleared first.
    ucnv_reset(converter);
    const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()),
                                         static_cast<int32_t>(out.size()), bytes.data(),
                                         static_cast<int32_t>(bytes.size()), &status);
    // On failure each input byte becomes U+FFFD.
    if (U_FAILURE(status)) return QString(bytes.size(), QChar(0xFFFD));
    return QString::fromUtf16(out.data(), length);
  }

 private:
  UConverter* open(int codePage) {
    const auto found = converters_.find(codePage);
    if (found != converters_.end()) return found->second;
    UErrorCode status = U_ZERO_ERROR;
    // Page 10000 opens "macintosh"; any other page N tries "windows-N", then "cpN".
    const std::string name = codePage == 10000 ? std::string("macintosh") : "windows-" + std::to_string(codePage);
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status)) {
      status = U_ZERO_ERROR;
      converter = ucnv_open(("cp" + std::to_string(codePage)).c_str(), &status);
    }
    if (U_FAILURE(status)) converter = nullptr;
    converters_[codePage] = converter;
    return converter;
  }
  std::map<int, UConverter*> converters_;
};

// Reads the tokens in one pass with a stack of group states. Text and \'xx bytes collect in
// `pending_` and are decoded together once another kind of token arrives, so a multibyte character
// split across hex escapes decodes as one.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : tokens_(bytes) {}

  RichText read() {
    for (RtfToken token = tokens_.next(); token.kind != RtfToken::Kind::end; token = tokens_.next()) {
      if (token.kind != RtfToken::Kind::text && token.kind != RtfToken::Kind::hexByte) flush();
      switch (token.kind) {
        case RtfToken::Kind::groupStart:
          fallbackToSkip_ = 0;
          if (stack_.size() >= static_cast<std::size_t>(maxRtfGroupDepth)) throw RtfError("groups nested too deeply");
          // The outermost group starts from defaults; every inner group starts as a copy of its
          // parent.
          stack_.push_back(stack_.empty() ? GroupState{} : stack_.back());
          stack_.back().afterStar = false;
          break;
        case RtfToken::Kind::groupEnd:
          fallbackToSkip_ = 0;
          if (!stack_.empty()) stack_.pop_back();
          // Closing the outermost group ends the document; any tokens after it are never read.
          if (stack_.empty()) return finish();
          break;
        case RtfToken::Kind::text:
          text(token.word);
          break;
        case RtfToken::Kind::hexByte:
          if (fallbackToSkip_ > 0) {
            --fallbackToSkip_;
          } else if (!stack_.empty()) {
            // Hex bytes inside the font table are discarded.
            if (state().fontTable) break;
            // Inside a field instruction the bytes also go to `pending_`, but the group is
            // skipped, so flush discards them.
            if (state().instruction) instruction_ += static_cast<char>(token.byte);
            pending_ += static_cast<char>(token.byte);
          }
          break;
        case RtfToken::Kind::controlSymbol:
        case RtfToken::Kind::controlWord:
          if (stack_.empty()) break;
          // Control words and symbols also use up fallback units.
          if (fallbackToSkip_ > 0) {
            --fallbackToSkip_;
            break;
          }
          if (token.kind == RtfToken::Kind::controlSymbol) {
            symbol(token.symbol);
          } else {
            word(token);
          }
          break;
        case RtfToken::Kind::end:
          break;
      }
    }
    // Input that ends before its outermost group closes is still finished normally.
    return finish();
  }

 private:
  GroupState& state() { return stack_.back(); }

  bool suppressed() {
    const GroupState& s = state();
    return s.skip || s.uprFallback || s.deleted || s.hidden || s.fontTable;
  }

  // Any emitted output after a cell clears `lastWasCell_`, so a following \row adds a line instead
  // of rewriting a tab.
  void output(const QString& text, const RichTextAttributes& attributes) {
    if (text.isEmpty() || suppressed()) return;
    result_.append(text, attributes);
    lastWasCell_ = false;
  }
  void output(char16_t character) { output(QString(QChar(character)), state().attributes); }

  // Pending fallback units are taken from the front of the text first.
  void text(std::string_view bytes) {
    if (stack_.empty()) return;
    std::size_t from = 0;
    while (fallbackToSkip_ > 0 && from < bytes.size()) {
      --fallbackToSkip_;
      ++from;
    }
    bytes.remove_prefix(from);
    // In the font table, name characters collect until ";", which stores the trimmed Latin-1 name
    // for the current entry. "{\f1\fcharset204 Arial;}" gives font 1 the name "Arial" and code
    // page 1251.
    if (state().fontTable) {
      for (const char c : bytes) {
        if (c != ';') {
          fontName_ += c;
        } else if (fonts_.count(fontEntry_)) {
          fonts_[fontEntry_].name = QString::fromLatin1(fontName_).trimmed();
          fontName_.clear();
        }
      }
      return;
    }
    if (state().instruction) instruction_ += bytes;
    pending_ += bytes;
  }

  void flush() {
    if (pending_.empty()) return;
    if (!stack_.empty() && !suppressed()) {
      // The code page of the group's font applies, or the document's when the font has none.
      int codePage = state().codePage ? state().codePage : documentCodePage_;
      output(converters_.decode(pending_, codePage), state().attributes);
    }
    // Suppressed text is cleared without being decoded.
    pending_.clear();
  }

  void symbol(char c) {
    switch (c) {
      case '~': output(u'\u00A0'); break;
      case '-': output(u'\u00AD'); break;
      case '_': output(u'\u2011'); break;
      case '{': output(u'{'); break;
      case '}': output(u'}'); break;
      case '\\': output(u'\\'); break;
      // A backslash followed by a newline acts like \par.
      case '\n': output(u'\n'); break;
      case '*': state().afterStar = true; break;
      default: break;
    }
  }

  void selectFont(int number) {
    const auto found = fonts_.find(number);
    // An unknown font number resets the group to the document's code page and an empty family.
    state().codePage = found == fonts_.end() ? 0 : found->second.codePage;
    state().attributes.fontFamily = found == fonts_.end() ? QString() : found->second.name;
  }

  void word(const RtfToken& token) {
    const std::string_view name = token.word;
    const int value = token.parameter;
    // A word without a parameter, or with a nonzero one, turns its attribute on: "\b" and "\b1"
    // turn bold on, "\b0" turns it off.
    const bool on = !token.hasParameter || value != 0;
    GroupState& s = state();
    const bool afterStar = s.afterStar;
    s.afterStar = false;

    // Inside the font table only \f, \fcharset and \cpg are recorded; a charset that maps to 0
    // leaves the entry's code page unchanged.
    if (s.fontTable) {
      if (name == "f") {
        fontEntry_ = value;
        fontName_.clear();
        fonts_[fontEntry_] = Font{};
      } else if (name == "fcharset" && fonts_.count(fontEntry_)) {
        const int page = codePageOfCharset(value);
        if (page) fonts_[fontEntry_].codePage = page;
      } else if (name == "cpg" && fonts_.count(fontEntry_) && value > 0) {
        fonts_[fontEntry_].codePage = value;
      }
      return;
    }
    // An unknown starred destination skips its whole group.
    if (afterStar && !knownStarDestinations().count(name)) {
      s.skip = true;
      return;
    }
    if (skippedDestinations().count(name)) {
      s.skip = true;
      if (name == "fldinst") {
        s.instruction = true;
        instruction_.clear();
      }
      return;
    }
    if (name == "fonttbl") {
      s.fontTable = true;
    } else if (name == "ansicpg") {
      if (value > 0) documentCodePage_ = value;
    } else if (name == "deff") {
      defaultFont_ = value;
    } else if (name == "f") {
      selectFont(value);
    } else if (name == "plain") {
      s.attributes.bold = s.attributes.italic = s.attributes.underline = false;
      s.attributes.fontSize = 0;
      s.hidden = s.deleted = false;
      // \plain leaves link, tooltip and attachment unchanged, and restores the font named by
      // \deff.
      selectFont(defaultFont_);
    } else if (name == "b") {
      s.attributes.bold = on;
    } else if (name == "i") {
      s.attributes.italic = on;
    } else if (name == "ul") {
      s.attributes.underline = on;
    } else if (name == "ulnone") {
      s.attributes.underline = false;
    } else if (name == "fs") {
      // \fs is in half-points: \fs24 gives 12 points.
      s.attributes.fontSize = value > 0 ? value / 2.0 : 0;
    } else if (name == "v") {
      s.hidden = on;
    } else if (name == "deleted") {
      s.deleted = on;
    } else if (name == "uc") {
      s.unicodeSkip = std::max(0, value);
    } else if (name == "u") {
      output(static_cast<char16_t>(value < 0 ? value + 65536 : value));
      fallbackToSkip_ = s.unicodeSkip;
    } else if (name == "upr") {
      s.uprFallback = true;
    } else if (name == "ud") {
      s.uprFallback = false;
    } else if (name == "fldrslt") {
      // The instruction collected from \fldinst, read as Latin-1, becomes the link of the text in
      // this result group.
      s.attributes.link = hyperlinkTarget(QString::fromLatin1(instruction_));
      instruction_.clear();
    } else if (name == "pict") {
      // A picture gives one attachment character unless it is inside \nonshppict; its group is
      // then skipped, so picture data never becomes text.
      if (!s.nonShapePicture && !suppressed()) emitAttachment();
      s.skip = true;
    } else if (name == "object") {
      if (!suppressed()) emitAttachment();
      s.skip = true;
    } else if (name == "nonshppict") {
      // Child groups inherit this flag, so a \pict inside a \nonshppict adds no second attachment.
      s.nonShapePicture = true;
      s.skip = true;
    } else if (name == "par" || name == "sect" || name == "page") {
      output(u'\n');
    } else if (name == "row" || name == "nestrow") {
      endRow();
    } else if (name == "cell" || name == "nestcell") {
      output(u'\t');
      // Remembers that the last output was a cell, so a following \row turns this tab into the
      // line end: "a\cell b\cell\row" gives "a\tb\n".
      if (!suppressed()) lastWasCell_ = true;
    } else if (name == "line") {
      output(u'\u2028');
    } else if (name == "tab") {
      output(u'\t');
    } else {
      special(name);
    }
  }

  void special(std::string_view name) {
    static const std::map<std::string_view, char16_t> characters{
        {"emdash", u'\u2014'},   {"endash", u'\u2013'},    {"bullet", u'\u2022'},  {"lquote", u'\u2018'},
        {"rquote", u'\u2019'},   {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'}, {"emspace", u'\u2003'},
        {"enspace", u'\u2002'},  {"qmspace", u'\u2005'},   {"zwj", u'\u200D'},     {"zwnj", u'\u200C'},
        {"ltrmark", u'\u200E'},  {"rtlmark", u'\u200F'}};
    const auto found = characters.find(name);
    // Control words not handled elsewhere and not in this table are ignored.
    if (found != characters.end()) output(found->second);
  }

  void emitAttachment() {
    RichTextAttributes attributes = state().attributes;
    attributes.attachment = true;
    output(QString(QChar(0xFFFC)), attributes);
  }

  void endRow() {
    if (suppressed()) return;
    if (lastWasCell_) {
      result_.replaceLastCharacter(u'\n');
      lastWasCell_ = false;
    } else {
      output(u'\n');
    }
  }

  RichText finish() {
    flush();
    // Makes the text end with "\n", taking the attributes of the last character.
    if (result_.length() > 0 && !result_.text().endsWith(QChar(u'\n'))) {
      // The closing line end is text, never part of a picture before it.
      RichTextAttributes attributes = result_.attributesAt(result_.length() - 1);
      attributes.attachment = false;
      result_.append(u'\n', attributes);
    }
    return std::move(result_);
  }

  RtfTokenizer tokens_;
  // One entry per open group; the back entry is the current state.
  std::vector<GroupState> stack_;
  RichText result_;
  std::map<int, Font> fonts_;
  std::string pending_;
  std::string fontName_;
  std::string instruction_;
  // Font-table entry that later \fcharset, \cpg and name text apply to.
  int fontEntry_ = 0;
  int defaultFont_ = 0;
  int documentCodePage_ = defaultCodePage;
  int fallbackToSkip_ = 0;
  bool lastWasCell_ = false;
  Converters converters_;

};

}  // namespace

RichText readRtf(std::string_view bytes) {
  // Only input that begins with "{\rtf" is read.
  if (bytes.substr(0, 5) != "{\\rtf") throw RtfError("not an RTF file");
  return Reader(bytes).read();
}

// Uses the same tokenizer and nesting limit as the reader, but decodes no text and looks only at
// \pict and \nonshppict. A picture is counted in any group unless it lies within \nonshppict.
int countRtfPictures(std::string_view bytes) {
  if (bytes.substr(0, 5) != "{\\rtf") throw RtfError("not an RTF file");
  RtfTokenizer tokens(bytes);
  std::vector<bool> fallback;  // per open group: inside \nonshppict
  int count = 0;
  for (RtfToken token = tokens.next(); token.kind != RtfToken::Kind::end; token = tokens.next()) {
    if (token.kind == RtfToken::Kind::groupStart) {
      if (fallback.size() >= static_cast<std::size_t>(maxRtfGroupDepth)) throw RtfError("groups nested too deeply");
      // A new group starts inside \nonshppict when its parent is.
      fallback.push_back(!fallback.empty() && fallback.back());
    } else if (token.kind == RtfToken::Kind::groupEnd) {
      if (!fallback.empty()) fallback.pop_back();
      // The document ends with the group that opened it; the reader ignores the rest.
      if (fallback.empty()) break;
    } else if (token.kind == RtfToken::Kind::controlWord && !fallback.empty()) {
      if (token.word == "nonshppict") fallback.back() = true;
      if (token.word == "pict" && !fallback.back()) ++count;
    }
  }
  return count;
}

}  // namespace velquin
