// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures as phones make them, read by the real engine and searched by the real
// detection engine: dark chats whose light text stands on bubbles of two colours,
// a dark page of coloured cards, each found as its light twin is; and photos of a
// page under a gradient shadow, tilted by a few degrees, found whole.
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include "library/detection/DetectionEngine.h"
#include "library/ocr/TextRecognizer.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

struct Value {
  QString label;
  QString text;
  DetectionCategory category;
};

const std::vector<Value> kValues{
    {"Il mio IBAN", "IT60 X054 2811 1010 0000 0123 456", DetectionCategory::iban},
    {"Codice fiscale", "RSSMRA85T10A562S", DetectionCategory::taxCode},
    {"Chiamami al", "+39 347 123 4567", DetectionCategory::phone},
    {"Scrivi a", "giulia.bianchi@example.com", DetectionCategory::email},
};

// Letters and digits alone, lower case: a value as the detection engine may
// give it back, spaced or not.
QString keyOf(const QString& value) {
  QString key;
  for (const QChar c : value) {
    if (c.isLetterOrNumber()) key += c.toLower();
  }
  return key;
}

// The labels of the planted values found on `image`, each with at least one
// box, joined by commas.
std::string foundValues(const QImage& image) {
  const DetectionEngine engine;
  const auto detect = [&](std::u16string_view text, TextOrigin origin, const ReadAgainstShape& readAgainstShape) {
    return engine.detect(text, origin, {}, readAgainstShape);
  };
  const TextRecognizer::Recognition recognition = TextRecognizer::recognize(image, detect);
  QStringList found;
  for (const Value& value : kValues) {
    for (const LocatedDetection& located : recognition.located) {
      if (located.detection.category == value.category && !located.boxes.empty() &&
          keyOf(QString::fromStdU16String(located.detection.value)) == keyOf(value.text)) {
        found << value.label;
        break;
      }
    }
  }
  return found.join(", ").toStdString();
}

std::string allLabels() {
  QStringList labels;
  for (const Value& value : kValues) labels << value.label;
  return labels.join(", ").toStdString();
}

QFont screenFont(int pixelSize) {
  QFont font("DejaVu Sans");
  font.setPixelSize(pixelSize);
  return font;
}

struct ChatColours {
  QColor background;
  QColor incoming;
  QColor incomingText;
  QColor outgoing;
  QColor outgoingText;
};

// A chat of a phone: each value sent in a bubble of its own, incoming ones on
// the left, outgoing ones on the right, between a few lines of talk.
QImage drawChat(const ChatColours& colours) {
  testing::ensureGuiApplication();
  const QFont font = screenFont(22);
  const QFontMetrics metrics(font);
  QStringList messages{"Ciao! Ti mando i dati per il bonifico"};
  for (const Value& value : kValues) messages << value.label + " " + value.text;
  messages << "Grazie, a domani";
  const int lineHeight = metrics.height();
  QImage image(760, 70 + static_cast<int>(messages.size()) * (lineHeight + 44), QImage::Format_RGB32);
  image.fill(colours.background);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setFont(font);
  int top = 40;
  for (qsizetype index = 0; index < messages.size(); ++index) {
    const bool outgoing = index % 2 == 1;
    const int width = metrics.horizontalAdvance(messages[index]) + 36;
    const QRect bubble(outgoing ? image.width() - 24 - width : 24, top, width, lineHeight + 24);
    QPainterPath path;
    path.addRoundedRect(bubble, 16, 16);
    painter.fillPath(path, outgoing ? colours.outgoing : colours.incoming);
    painter.setPen(outgoing ? colours.outgoingText : colours.incomingText);
    painter.drawText(bubble.adjusted(18, 12, -18, -12), Qt::AlignLeft | Qt::AlignVCenter, messages[index]);
    top += lineHeight + 44;
  }
  return image;
}

struct CardColours {
  QColor background;
  std::vector<QColor> cards;
  QColor label;
  QColor text;
};

// A page of cards, one value on each: its label small above it.
QImage drawCards(const CardColours& colours) {
  testing::ensureGuiApplication();
  QImage image(760, 80 + static_cast<int>(kValues.size()) * 130, QImage::Format_RGB32);
  image.fill(colours.background);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(colours.text);
  painter.setFont(screenFont(26));
  painter.drawText(QPoint(32, 52), "Il mio profilo");
  for (std::size_t index = 0; index < kValues.size(); ++index) {
    const QRect card(24, 80 + static_cast<int>(index) * 130, image.width() - 48, 110);
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    painter.fillPath(path, colours.cards[index % colours.cards.size()]);
    painter.setPen(colours.label);
    painter.setFont(screenFont(17));
    painter.drawText(QPoint(card.left() + 24, card.top() + 38), kValues[index].label);
    painter.setPen(colours.text);
    painter.setFont(screenFont(24));
    painter.drawText(QPoint(card.left() + 24, card.top() + 82), kValues[index].text);
  }
  return image;
}

TEST(OcrPhonePictures, DarkChatsAreFoundAsTheirLightTwins) {
  struct ChatCase {
    const char* name;
    ChatColours dark;
    ChatColours light;
  };
  const ChatCase cases[] = {
      {"green and slate bubbles over near-black",
       {{11, 20, 26}, {32, 44, 51}, {233, 237, 239}, {0, 92, 75}, {233, 237, 239}},
       {{236, 229, 221}, {255, 255, 255}, {17, 27, 33}, {217, 253, 211}, {17, 27, 33}}},
      {"blue and grey bubbles over black",
       {{0, 0, 0}, {38, 38, 41}, {255, 255, 255}, {10, 132, 255}, {255, 255, 255}},
       {{255, 255, 255}, {233, 233, 235}, {0, 0, 0}, {10, 132, 255}, {255, 255, 255}}},
      {"navy and steel bubbles over night blue",
       {{14, 22, 33}, {24, 37, 51}, {245, 245, 245}, {43, 82, 120}, {245, 245, 245}},
       {{220, 232, 242}, {255, 255, 255}, {0, 0, 0}, {239, 253, 222}, {0, 0, 0}}},
  };
  for (const ChatCase& testCase : cases) {
    const std::string light = foundValues(drawChat(testCase.light));
    EXPECT_EQ(light, allLabels()) << testCase.name << ", light";
    EXPECT_EQ(foundValues(drawChat(testCase.dark)), light) << testCase.name << ", dark";
  }
}

TEST(OcrPhonePictures, DarkPageOfColouredCardsIsFoundAsItsLightTwin) {
  const CardColours dark{{18, 18, 18},
                         {{30, 60, 114}, {106, 27, 154}, {27, 94, 32}, {183, 28, 28}},
                         {200, 200, 210},
                         {255, 255, 255}};
  const CardColours light{{250, 250, 250},
                          {{227, 242, 253}, {243, 229, 245}, {232, 245, 233}, {255, 235, 238}},
                          {90, 90, 100},
                          {20, 20, 20}};
  const std::string found = foundValues(drawCards(light));
  EXPECT_EQ(found, allLabels()) << "light";
  EXPECT_EQ(foundValues(drawCards(dark)), found) << "dark";
}

// A printed page photographed: the page, tilted by `degrees`, lies on a darker
// table, lit from one side so a shadow darkens it in a soft gradient across a
// slanted edge, and the whole photo dims towards its bottom.
QImage photographedPage(double degrees) {
  testing::ensureGuiApplication();
  QImage page(1000, 1240, QImage::Format_RGB32);
  page.fill(QColor(246, 244, 238));
  {
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QColor(25, 25, 30));
    painter.setFont(screenFont(26));
    painter.drawText(QPoint(70, 110), "Dati per il rimborso");
    painter.setFont(screenFont(21));
    const QStringList filler{"Gentile cliente, la preghiamo di verificare i dati",
                             "riportati qui sotto prima di firmare il modulo."};
    int baseline = 190;
    for (const QString& line : filler) {
      painter.drawText(QPoint(70, baseline), line);
      baseline += 46;
    }
    baseline += 40;
    for (const Value& value : kValues) {
      painter.drawText(QPoint(70, baseline), value.label + ": " + value.text);
      baseline += 92;
    }
    painter.drawText(QPoint(70, baseline + 40), "Firma del titolare ______________________");
  }
  QImage photo(1300, 1500, QImage::Format_RGB32);
  photo.fill(QColor(92, 84, 76));
  {
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(photo.width() / 2.0, photo.height() / 2.0);
    painter.rotate(degrees);
    painter.translate(-page.width() / 2.0, -page.height() / 2.0);
    painter.drawImage(0, 0, page);
  }
  for (int y = 0; y < photo.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
    // The shadow's edge runs from (520, 0) to (820, height), softened over 260 pixels.
    const double edge = 520 + 300.0 * y / photo.height();
    for (int x = 0; x < photo.width(); ++x) {
      const double into = std::clamp((x - edge) / 260.0 + 0.5, 0.0, 1.0);
      const double light = (1.0 - 0.55 * into) * (1.0 - 0.2 * y / photo.height());
      const QColor colour(row[x]);
      row[x] = qRgb(static_cast<int>(colour.red() * light), static_cast<int>(colour.green() * light),
                    static_cast<int>(colour.blue() * light));
    }
  }
  return photo;
}

TEST(OcrPhonePictures, ShadowedTiltedPagePhotosAreFoundWhole) {
  for (const double degrees : {3.0, -3.0, 5.0, -5.0}) {
    EXPECT_EQ(foundValues(photographedPage(degrees)), allLabels()) << degrees << " degrees";
  }
}

}  // namespace
}  // namespace velquin
