#pragma once

#include <QObject>
#include <vector>

class QLabel;
class QWidget;

// ValueBoxes: the single line round each value of the statistics panel,
// drawn by the panel under its value labels rather than by each label.
//
// A label draws its own border inside its own pixels, and where the screen
// is scaled by a fraction (125 %, say) a label's last row or column of pixels
// may fall outside what it is given to paint: that side of its box is lost.
// The panel holds the whole box, so every side is drawn at every scale. The
// line is the theme's text colour, as a plain label's border would be.
//
// It does not place the labels or set their text; it only watches the
// panel's painting.
class ValueBoxes final : public QObject {
 public:
  ValueBoxes(QWidget* panel, std::vector<QLabel*> values);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* panel_;
  std::vector<QLabel*> values_;
};
