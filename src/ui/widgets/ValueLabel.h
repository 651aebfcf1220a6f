#pragma once
#include <QString>

class QLabel;
class QWidget;

namespace velmora {

// A label that shows a value (an amount, a count) under a fixed accessible name ("所需金额"): a
// screen reader announces the name and, as the label's description, the value it shows now.
QLabel* valueLabel(const char* objectName, const QString& accessibleName, QWidget* parent);

// Shows `text` in a value label, for the eye and for a screen reader alike.
void showValue(QLabel* label, const QString& text);

}  // namespace velmora
