#include "app/QtCatalogue.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace velmora {

QString qtCatalogueFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool useChineseCatalogue() {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(chinese);
  // Kept by the application for the rest of the run; loaded once however often this is called.
  static QPointer<QTranslator> catalogue;
  if (catalogue) return true;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), qtCatalogueFolder())) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  catalogue = translator;
  return true;
}

}  // namespace velmora
