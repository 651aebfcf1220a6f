#pragma once
#include <QString>
#include <QStringList>

namespace velmora {

// The tips of "Newuser.TXT", one a line (empty lines are tips too), shown one at a time.
class TipsCollection {
 public:
  // Reads the file; false when the name is empty, the file is missing or cannot be read.
  bool load(const QString& path);
  int count() const { return int(tips_.size()); }
  int current() const { return current_; }
  void setCurrent(int n) { current_ = n; }
  // The tip shown now; empty when there is none.
  QString currentText() const { return current_ >= 1 && current_ <= count() ? tips_[current_ - 1] : QString(); }
  void next();
  void previous();
  // "count-current", e.g. "24-3".
  QString counter() const { return QString::number(count()) + "-" + QString::number(current_); }

 private:
  QStringList tips_;
  int current_ = 0;
};

}  // namespace velmora
