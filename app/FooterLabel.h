#pragma once

#include <QLabel>

// FooterLabel: the footer (Label8), a label that shows as much of its line as
// its fixed width holds, the middle left out ("…") rather than both ends cut
// off, as a centred label would cut a line too long for it. A line names the
// file just loaded or saved, and a file's name can be of any length.
//
// Only the drawing is shortened: the text (what the logic set, what a screen
// reader reads) stays whole. It does not choose the words: frmMain does.
class FooterLabel final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
