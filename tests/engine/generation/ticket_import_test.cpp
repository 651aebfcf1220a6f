#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "store/GbkText.h"
#include "TicketRows.h"
#include "engine/generation/TicketImport.h"

using namespace velmora;
using test::Rows;
using test::rowsOf;

TEST(TicketImport, WhatOneLineYields) {
  struct Case {
    const char* line;
    int start;
    int pool;
    std::vector<int> ticket;  // empty: the line is skipped
  } cases[] = {
      {"01 02 03 04 05", 1, 30, {1, 2, 3, 4, 5}},
      {"12. 03 07 19 25 30", 1, 30, {12, 3, 7, 19, 25}},  // the serial number read as a number
      {"12. 03 07 19 25 30", 5, 30, {3, 7, 19, 25, 30}},
      {"03,07,19,25,30,11", 1, 30, {3, 7, 19, 25, 30}},   // a sixth number is ignored
      {"30 25 19 07 03", 1, 30, {30, 25, 19, 7, 3}},      // kept in the order written
      {"第12注：01 02 03 04 05", 1, 30, {12, 1, 2, 3, 4}},
      {"第12注：01 02 03 04 05", 6, 30, {1, 2, 3, 4, 5}},  // a Chinese character is one column
      {"123 04 05 06 07", 1, 30, {23, 4, 5, 6, 7}},       // a longer run gives its last two digits
      {"3 7 19 25 30", 1, 30, {}},                        // single digits are no numbers
      {"0307192530", 1, 30, {}},                          // one run of digits
      {"05 05 05 05 05", 1, 30, {}},                      // repeats
      {"00 99 45 46 47", 1, 30, {}},                      // outside the game
      {"01 02 03 04 29", 1, 28, {}},                      // above N
      {"01 02 03 04 28", 1, 28, {1, 2, 3, 4, 28}},
      {"01 02 03 04 05", 20, 30, {}},                     // starts past the end
      {"01 02 03 04", 1, 30, {}},
  };
  for (const Case& c : cases) {
    const TicketImport r = parseTicketLines({QString::fromUtf8(c.line)}, c.start, c.pool);
    EXPECT_EQ(rowsOf(r.tickets), c.ticket.empty() ? Rows{} : Rows{c.ticket}) << c.line << " from " << c.start;
    EXPECT_EQ(r.skippedLines, c.ticket.empty() ? 1 : 0) << c.line;
  }
}

TEST(TicketImport, FileWithBadLinesCountsAndReportsThem) {
  QTemporaryDir dir;
  const QString path = dir.filePath("tickets.txt");
  ASSERT_TRUE(writeGbkLines(path, {QStringLiteral("我的号码"), QStringLiteral("1. 03 07 19 25 30"), QString(),
                                   QStringLiteral("2. 3 7 19 25 30"), QStringLiteral("3. 01 02 03 04 05"),
                                   QStringLiteral("   "), QStringLiteral("4. 05 05 06 07 08")}));
  const TicketImport r = readTicketText(path, 4, 30);
  ASSERT_TRUE(r.ok()) << r.error.toStdString();
  EXPECT_EQ(rowsOf(r.tickets), (Rows{{3, 7, 19, 25, 30}, {1, 2, 3, 4, 5}}));
  EXPECT_EQ(r.skippedLines, 3);  // blank lines are not counted
  EXPECT_EQ(r.firstSkippedLine, 1);
  EXPECT_EQ(r.firstSkippedText, QStringLiteral("我的号码"));
  const QString report = skippedLinesText(r);
  EXPECT_TRUE(report.contains("3") && report.contains(QStringLiteral("第 1 行")) && report.contains(QStringLiteral("我的号码")))
      << report.toStdString();
}

TEST(TicketImport, ATextWithoutTicketsGivesNone) {
  QTemporaryDir dir;
  const QString path = dir.filePath("none.txt");
  const QString longLine = QStringLiteral("1 2 3 4 5 ") + QString(100, u'x');
  ASSERT_TRUE(writeGbkLines(path, {QStringLiteral("3 7 19 25 30"), longLine}));
  const TicketImport r = readTicketText(path, 1, 30);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.tickets.empty());
  EXPECT_EQ(r.skippedLines, 2);
  EXPECT_EQ(r.firstSkippedLine, 1);

  TicketImport second = r;
  second.firstSkippedText = longLine;
  EXPECT_LT(skippedLinesText(second).size(), 150);  // a long line is shown by its start
  EXPECT_TRUE(skippedLinesText(parseTicketLines({QStringLiteral("01 02 03 04 05")}, 1, 30)).isEmpty());
}

TEST(TicketImport, UnreadableFilesAreErrors) {
  QTemporaryDir dir;
  const TicketImport missing = readTicketText(dir.filePath("absent.txt"), 1, 30);
  EXPECT_FALSE(missing.ok());
  EXPECT_TRUE(missing.tickets.empty());

  const QString path = dir.filePath("bad.txt");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("01 02 03 04 05\r\n\x81\x20\r\n");  // a lead byte without its trail byte is no GBK
  f.close();
  const TicketImport bad = readTicketText(path, 1, 30);
  EXPECT_FALSE(bad.ok());
  EXPECT_TRUE(bad.tickets.empty());
}

TEST(TicketImport, LineEndsOfEveryKindAndOnlyRegularFiles) {
  QTemporaryDir dir;
  for (const QByteArray& text : {QByteArray("01 02 03 04 05\r06 07 08 09 10\r"), QByteArray("01 02 03 04 05\n06 07 08 09 10"),
                                 QByteArray("01 02 03 04 05\r\n06 07 08 09 10\r\n"),
                                 QByteArray("01 02 03 04 05\r\n06 07 08 09 10\r")}) {
    const QString path = dir.filePath("ends.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    const TicketImport r = readTicketText(path, 1, 30);
    EXPECT_EQ(rowsOf(r.tickets), (Rows{{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}})) << text.toStdString();
    EXPECT_EQ(r.skippedLines, 0) << text.toStdString();
  }
  // A named pipe is refused at once instead of waiting for a writer; so is a folder.
  const QString fifo = dir.filePath("pipe.txt");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  for (const QString& path : {fifo, dir.path()}) {
    const TicketImport r = readTicketText(path, 1, 30);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(QStringLiteral("不是普通文件"))) << r.error.toStdString();
  }
}

// A ticket text larger than any list of tickets the program can use is refused before it is read,
// naming the limit (a 512 MB sparse file took 2 GB of memory); one at the limit is read.
TEST(TicketImport, TextsOverTheLimitAreRefusedUnread) {
  QTemporaryDir dir;
  const QString path = dir.filePath("tickets.txt");
  struct Case {
    qint64 size;
    bool refused;
    const char* sizeTold = "";  // the file's size and the limit as the refusal gives them
  };
  // One byte over is told in bytes, so that the two sizes differ as told.
  for (const Case c : {Case{kMaxTicketTextBytes + 1, true, "有 16777217 字节，超过了可以读取的 16777216 字节"},
                       Case{qint64(512) * 1024 * 1024, true, "有 512 MB，超过了可以读取的 16 MB"},
                       Case{kMaxTicketTextBytes + 512 * 1024, true, "有 16.5 MB，超过了可以读取的 16 MB"},
                       Case{kMaxTicketTextBytes, false}}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("01 02 03 04 05\r\n");
    ASSERT_TRUE(f.resize(c.size));  // sparse: the rest reads as zero bytes
    f.close();
    const TicketImport r = readTicketText(path, 1, 30);
    EXPECT_EQ(r.ok(), !c.refused) << c.size;
    if (c.refused) {
      EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.sizeTold))) << r.error.toStdString();
      EXPECT_TRUE(r.tickets.empty());
    }
  }
}

TEST(TicketImport, StartColumnAnswers) {
  struct Case {
    const char* answer;
    std::optional<int> column;
  } cases[] = {{"1", 1}, {" 5 ", 5}, {"12", 12}, {"0", std::nullopt}, {"-3", std::nullopt},
               {"2.5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parseStartColumn(QString::fromUtf8(c.answer)), c.column) << c.answer;
}
