/*
 * Checks that loading Qt's Chinese catalogue translates a standard dialog button and makes Chinese
 * the default locale, then restores the earlier default for tests that follow.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>

#include "app/QtCatalogue.h"

using namespace velmora;

TEST(QtCatalogue, StandardDialogsSpeakChinese) {
  const QLocale before;
  ASSERT_TRUE(useChineseCatalogue()) << "no catalogue in " << qtCatalogueFolder().toStdString();
  EXPECT_TRUE(useChineseCatalogue());  // a second call loads nothing twice
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
  EXPECT_EQ(QLocale().language(), QLocale::Chinese);
  QLocale::setDefault(before);
}
