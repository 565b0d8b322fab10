#pragma once

#include <QIcon>

// AppIcon: the program's icon, drawn from the SVG built into the program (the
// same picture the desktop entry names), for the window and the dialogs.
//
// It renders the picture at the sizes window managers and task bars ask for, so
// it needs no image plugin at run time. It does not install or look up a
// themed icon; the desktop finds the installed copy by name.
QIcon AppIcon();
