#pragma once

#include <QChar>
#include <QString>

class QMenu;
class QWidget;

namespace velmora {

// A caption names its access key as "(&X)". A caption that shows "(X)" without the marker names a
// letter that another command of its window (or menu) already holds: such a caption is given a
// letter of its own that nothing else there holds, shown "(&Y)", or loses its "(X)" when every
// letter is taken, so that a caption never shows a letter that is not its key.

// The key a caption marks with "&" (upper case), or a null character; "&&" is a plain "&".
QChar accessKeyOf(const QString& caption);

// Settles the captions of `window` itself (buttons, labels with a buddy, group boxes, tabs, the
// titles of its menu bar), hidden ones included, and of every menu it owns.
void settleAccessKeys(QWidget* window);
// Settles the items of one menu among themselves.
void settleMenuKeys(QMenu* menu);

// From now on every window of the program, and every menu, is settled as it is shown. Installing
// it again changes nothing.
void installAccessKeySettler();

}  // namespace velmora
