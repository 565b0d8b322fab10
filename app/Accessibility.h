#pragma once

// How the window reads to a screen reader, beyond what Qt gives every widget:
//
// - the window is a frame named with its title (a plain QWidget would be a
//   nameless "filler");
// - each statistics value, a label whose caption is another label, is named
//   with its caption and its value ("Words Found: 6"), and is labelled by the
//   caption, while its text stays the value alone;
// - the footer is a status line, so that its changes, the end of a search or
//   a load, reach the accessibility bus as a status bar's name changes.
//
// The window says which label is which (a caption's buddy is its value; the
// footer is a FooterLabel); this only gives them their accessible form. It
// does not order the tree: the window's children are in reading order.

// Installs the accessible forms above, once per program, before the window
// is first read.
void InstallAccessibility();
