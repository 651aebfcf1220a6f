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

// The help pages shipped with the program, shown on F1. Escape closes it.
class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  QTextBrowser* browser() const { return browser_; }
  static QString helpFolder();
  // Shows `page` of the help ("filter.html") in the help window over `over`'s window, opened
  // there when there is none, and brings it forward.
  static HelpWindow* showPage(const QString& page, QWidget* over);
  void openPage(const QString& page);

 private:
  QTextBrowser* browser_;
};

}  // namespace velmora
