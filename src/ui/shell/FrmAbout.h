#pragma once
#include "app/Prompter.h"
#include <QWidget>

class QTextBrowser;

namespace velmora {

class AppSettings;

class CommandLabel;

// The about box: version, the service site and the system-information command. Escape closes it.
class FrmAbout : public QWidget {
  Q_OBJECT
 public:
  FrmAbout(Prompter& prompter, const AppSettings& settings, QWidget* parent = nullptr);
  void StartSysInfo();

 private:
  Prompter& prompter_;
  CommandLabel* Label7_;
  QString siteUrl_;
};

// The help pages shipped with the program, shown on F1.
class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  QTextBrowser* browser() const { return browser_; }
  static QString helpFolder();

 private:
  QTextBrowser* browser_;
};

}  // namespace velmora
