#pragma once
#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace velmora::test {

// One part of a workbook (a zip), read with unzip.
inline QByteArray workbookPart(const QString& path, const QString& part) {
  QProcess unzip;
  unzip.start("unzip", {"-p", path, part});
  if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) {
    ADD_FAILURE() << "unzip failed for " << path.toStdString() << " " << part.toStdString();
    return {};
  }
  return unzip.readAllStandardOutput();
}

// The cells of the first sheet of a workbook, by reference ("A1" → "序号").
inline QMap<QString, QString> sheetCells(const QString& path) {
  QMap<QString, QString> cells;
  QXmlStreamReader xml(workbookPart(path, "xl/worksheets/sheet1.xml"));
  QString ref;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("c")) ref = xml.attributes().value("r").toString();
    if (xml.isStartElement() && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")))
      cells[ref] = xml.readElementText();
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return cells;
}

// The fill colour ("FF00FF00") of every filled cell of the first sheet, by reference.
inline QMap<QString, QString> sheetFills(const QString& path) {
  // Styles: each cell format names a fill; each fill has a foreground colour.
  QStringList fillColours;
  QList<int> formatFill;
  QXmlStreamReader styles(workbookPart(path, "xl/styles.xml"));
  QString section;
  while (!styles.atEnd()) {
    styles.readNext();
    if (!styles.isStartElement()) continue;
    const auto name = styles.name();
    if (name == QLatin1String("fills") || name == QLatin1String("cellXfs") || name == QLatin1String("cellStyleXfs"))
      section = name.toString();
    else if (name == QLatin1String("fill") && section == "fills")
      fillColours << QString();
    else if (name == QLatin1String("fgColor") && section == "fills" && !fillColours.isEmpty())
      fillColours.last() = styles.attributes().value("rgb").toString();
    else if (name == QLatin1String("xf") && section == "cellXfs")
      formatFill << styles.attributes().value("fillId").toInt();
  }
  QMap<QString, QString> fills;
  QXmlStreamReader xml(workbookPart(path, "xl/worksheets/sheet1.xml"));
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("c") && xml.attributes().hasAttribute("s")) {
      const int format = xml.attributes().value("s").toInt();
      const int fill = format < formatFill.size() ? formatFill[format] : 0;
      if (fill > 0 && fill < fillColours.size() && !fillColours[fill].isEmpty())
        fills[xml.attributes().value("r").toString()] = fillColours[fill];
    }
  }
  return fills;
}

}  // namespace velmora::test
