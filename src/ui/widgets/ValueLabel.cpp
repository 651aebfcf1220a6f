/*
 * Creates labels that stay empty until showValue sets text and accessible description together; a
 * direct setText would leave the description behind.
 */
#include "ui/widgets/ValueLabel.h"

#include <QLabel>

namespace velmora {

QLabel* valueLabel(const char* objectName, const QString& accessibleName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(objectName));
  label->setAccessibleName(accessibleName);
  return label;
}

void showValue(QLabel* label, const QString& text) {
  label->setText(text);
  label->setAccessibleDescription(text);
}

}  // namespace velmora
