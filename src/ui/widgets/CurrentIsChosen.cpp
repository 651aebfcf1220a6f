/*
 * Ties selection to the current item by two hooks on one view: a connection selects whatever
 * becomes current, and a focus filter makes the first row current, which sets off that connection.
 */
#include "ui/widgets/CurrentIsChosen.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QItemSelectionModel>

namespace velmora {

namespace {

// Gives a list that the keyboard reaches with nothing current its first item, as the focus frame
// shows it.
class FirstOnFocus : public QObject {
 public:
  explicit FirstOnFocus(QAbstractItemView* view) : QObject(view), view_(view) {}

  bool eventFilter(QObject*, QEvent* event) override {
    // Mouse focus is left out, since the click picks its own item.
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason &&
        !view_->currentIndex().isValid() && view_->model() && view_->model()->rowCount() > 0)
      view_->setCurrentIndex(view_->model()->index(0, 0));
    return false;
  }

 private:
  QAbstractItemView* view_;
};

}  // namespace

// Call it after the view has its model: setModel gives the view a new selection model, which this
// connection would not follow.
void keepCurrentChosen(QAbstractItemView* view) {
  QItemSelectionModel* selection = view->selectionModel();
  QObject::connect(selection, &QItemSelectionModel::currentChanged, view, [view, selection](const QModelIndex& current) {
    if (!current.isValid() || selection->isSelected(current)) return;
    // NoUpdate is zero, so it adds nothing to the flags below.
    const auto rows = view->selectionBehavior() == QAbstractItemView::SelectRows ? QItemSelectionModel::Rows
                                                                                 : QItemSelectionModel::NoUpdate;
    selection->select(current, QItemSelectionModel::ClearAndSelect | rows);
  });
  view->installEventFilter(new FirstOnFocus(view));
}

}  // namespace velmora
