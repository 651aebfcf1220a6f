#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <vector>

#include "domain/OutsideText.h"
#include "support/Timing.h"

using namespace velmora;

namespace {

struct QuoteCase {
  const char* name;
  QString text;
  QString shown;
};

QString repeated(const QString& piece, int times) {
  QString out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace

// A quote is one short line whatever the text holds: its start, escapes for what a box would
// turn into line breaks or hide, "…" when more followed.
TEST(QuotedOutside, OneShortLineOfTheStart) {
  const QString sixty = repeated(QStringLiteral("0123456789"), 6);
  const std::vector<QuoteCase> cases = {
      {"short text as it is", QStringLiteral("2002001 01 02 03 04 05"), QStringLiteral("2002001 01 02 03 04 05")},
      {"exactly the length", sixty, sixty},
      {"one more is cut", sixty + "x", sixty + QStringLiteral("…")},
      {"line ends escaped", QStringLiteral("a\r\nb\rc\nd"), QStringLiteral("a\\r\\nb\\rc\\nd")},
      {"newlines only", QString(200000, QChar('\n')), repeated(QStringLiteral("\\n"), 30) + QStringLiteral("…")},
      {"controls escaped", QStringLiteral("1\t2") + QChar(0) + QChar(0x1B) + QChar(0x7F),
       QStringLiteral("1\\t2\\x00\\x1B\\x7F")},
      {"direction override escaped", QStringLiteral("ab") + QChar(0x202E) + QStringLiteral("cd") + QChar(0x2028),
       QStringLiteral("ab\\u202Ecd\\u2028")},
      {"an escape is not cut", repeated(QStringLiteral("x"), 59) + QChar('\n'), repeated(QStringLiteral("x"), 59) + QStringLiteral("…")},
      {"a pair of surrogates is not cut", repeated(QStringLiteral("x"), 59) + QStringLiteral("😀"),
       repeated(QStringLiteral("x"), 59) + QStringLiteral("…")},
      {"Chinese counted by characters", repeated(QStringLiteral("号"), 61), repeated(QStringLiteral("号"), 60) + QStringLiteral("…")},
  };
  for (const QuoteCase& c : cases) {
    EXPECT_EQ(quotedOutside(c.text), c.shown) << c.name;
    EXPECT_EQ(quotedOutsideUtf8(c.text.toUtf8()), c.shown) << c.name << " (UTF-8)";
  }
}

// Two names alike in their first 60 characters were quoted as one. A name is quoted whole where
// it fits, else by its start and its end, escaped as any outside text, within the length.
TEST(QuotedName, WholeOrByItsStartAndItsEnd) {
  const QString alike = repeated(QStringLiteral("楚"), 60);
  const struct {
    const char* name;
    QString text;
    qsizetype length;
    QString shown;
  } cases[] = {
      {"short as it is", QStringLiteral("张三[楚天风采22选5]"), kQuotedLength, QStringLiteral("张三[楚天风采22选5]")},
      {"exactly the length", alike, kQuotedLength, alike},
      {"one more: start and end", alike + QStringLiteral("甲"), kQuotedLength,
       repeated(QStringLiteral("楚"), 39) + QStringLiteral("…") + repeated(QStringLiteral("楚"), 19) + QStringLiteral("甲")},
      {"whole within a longer length", alike + QStringLiteral("甲乙"), 80, alike + QStringLiteral("甲乙")},
      {"escapes counted, never cut", QStringLiteral("a\nbcd"), 5, QStringLiteral("a…bcd")},
      {"a pair of surrogates at the end kept whole", repeated(QStringLiteral("x"), 10) + QStringLiteral("😀"), 7,
       QStringLiteral("xxxx…😀")},
      {"huge", QString(8 * 1024 * 1024, QChar('9')) + QStringLiteral("end"), 10, QStringLiteral("999999…end")},
  };
  for (const auto& c : cases) EXPECT_EQ(quotedName(c.text, c.length), c.shown) << c.name;
  EXPECT_NE(quotedName(alike + QStringLiteral("甲")), quotedName(alike + QStringLiteral("乙")));
}

// Only the start is looked at: a cell of 60 MB is quoted at once, cut at a character's start.
TEST(QuotedOutside, HugeTextQuotedAtOnce) {
  const QByteArray cell = QByteArray("2002001") + QString(20 * 1024 * 1024, QChar(0x53F7)).toUtf8();
  const QString text(8 * 1024 * 1024, QChar('9'));
  QElapsedTimer clock;
  clock.start();
  const QString shown = quotedOutsideUtf8(cell);
  const QString shownText = quotedOutside(text);
  // Reading the whole of either took seconds; their start takes microseconds.
  EXPECT_LT(clock.elapsed(), test::boundMs(100));
  EXPECT_EQ(shown, QStringLiteral("2002001") + repeated(QStringLiteral("号"), 53) + QStringLiteral("…"));
  EXPECT_EQ(shownText.size(), kQuotedLength + 1);
  EXPECT_FALSE(shown.contains(QChar(QChar::ReplacementCharacter)));
}

namespace {

struct LinesCase {
  const char* name;
  QByteArray text;
  QStringList lines;
};

QStringList linesOf(const QByteArray& text) {
  QStringList out;
  forEachLine(text.constData(), text.size(), true, [&](qsizetype start, qsizetype length) {
    out << QString::fromLatin1(text.mid(start, length));
    return true;
  });
  return out;
}

// The same text fed in blocks of `block` bytes, the unused rest carried into the next.
QStringList linesInBlocks(const QByteArray& text, qsizetype block) {
  QStringList out;
  QByteArray carry;
  auto take = [&](qsizetype start, qsizetype length) {
    out << QString::fromLatin1(carry.mid(start, length));
    return true;
  };
  for (qsizetype at = 0; at < text.size(); at += block) {
    const qsizetype searched = carry.isEmpty() ? 0 : carry.size() - 1;
    carry += text.mid(at, block);
    carry.remove(0, forEachLine(carry.constData(), carry.size(), false, take, searched));
  }
  forEachLine(carry.constData(), carry.size(), true, take);
  return out;
}

}  // namespace

// CR LF, LF and a lone CR end a line alike, also when a CR LF is split between two blocks.
TEST(TextLines, CrLfLfAndLoneCrEndLines) {
  const std::vector<LinesCase> cases = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"lone CR", "a\rb\rc", {"a", "b", "c"}},
      {"mixed", "a\r\n\rb\n\nc\r", {"a", "", "b", "", "c"}},
      {"no end on the last line", "a\r\nb", {"a", "b"}},
      {"empty", "", {}},
      {"only line ends", "\r\n\r\n", {"", ""}},
  };
  for (const LinesCase& c : cases) {
    EXPECT_EQ(linesOf(c.text), c.lines) << c.name;
    for (qsizetype block : {1, 2, 3}) EXPECT_EQ(linesInBlocks(c.text, block), c.lines) << c.name << " in blocks of " << block;
  }
}
