/*
 * Builds a Qt Test program around a class without test slots.
 */
#include <QtTest>
class AnalysisWindowUiTest : public QObject { Q_OBJECT };
QTEST_MAIN(AnalysisWindowUiTest)
#include "analysis_window_uitest.moc"
