#pragma once
#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QString>
#include <QXmlStreamReader>

namespace velmora::test {

// The cells of the first sheet of a workbook, by reference ("A1" → "序号"), read with unzip.
inline QMap<QString, QString> sheetCells(const QString& path) {
  QProcess unzip;
  unzip.start("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
  if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) {
    ADD_FAILURE() << "unzip failed for " << path.toStdString();
    return {};
  }
  QMap<QString, QString> cells;
  QXmlStreamReader xml(unzip.readAllStandardOutput());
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

}  // namespace velmora::test
