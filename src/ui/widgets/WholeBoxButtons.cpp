#include "ui/widgets/WholeBoxButtons.h"

#include <QEvent>

namespace velmora {

OptionButton::OptionButton(const QString& caption, QWidget* parent) : WholeBoxButton<QRadioButton>(caption, parent) {
  connect(this, &QAbstractButton::toggled, this, [this](bool on) {
    if (on) keepTabOnChecked();
  });
}

bool OptionButton::event(QEvent* e) {
  // Shown, it may have joined a choice (made after its checked option, moved into a frame).
  if (e->type() == QEvent::Show) keepTabOnChecked();
  return WholeBoxButton<QRadioButton>::event(e);
}

void OptionButton::focusInEvent(QFocusEvent* e) {
  // The toolkit makes the option that takes the focus its choice's only Tab stop; the checked
  // one stays it.
  WholeBoxButton<QRadioButton>::focusInEvent(e);
  keepTabOnChecked();
}

// The toolkit would otherwise stop at the first option it meets whenever the choice was made
// without the focus (the window opening, an assistive tool's action), and at the option last
// focused after a press let go off it.
void OptionButton::keepTabOnChecked() {
  if (!autoExclusive() || !parentWidget()) return;
  QList<QAbstractButton*> choice;
  QAbstractButton* checked = nullptr;
  for (QAbstractButton* b : parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
    if (!b->autoExclusive() || !b->isCheckable() || b->group()) continue;
    choice << b;
    if (b->isChecked()) checked = b;
  }
  for (QAbstractButton* b : choice) {
    const bool stop = !checked || b == checked;
    b->setFocusPolicy(Qt::FocusPolicy(stop ? b->focusPolicy() | Qt::TabFocus : b->focusPolicy() & ~Qt::TabFocus));
  }
}

}  // namespace velmora
