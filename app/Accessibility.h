#pragma once

// How the window reads to a screen reader, beyond what Qt gives every widget:
//
// - the window is a frame named with its title (a plain QWidget would be a
//   nameless "filler");
// - each statistics value, a label whose caption is another label, is named
//   with its value alone and labelled by its caption: a screen reader reading
//   the panel line by line reads the caption, then the value, so each is
//   heard once ("Potential Words: 720"), and one asked about the value names
//   it with its caption;
// - the footer is a status line named with its line, holding the notice a
//   screen reader is told each new line by (FooterNotice).
//
// The window says which label is which (a caption's buddy is its value; the
// footer is a FooterLabel with its FooterNotice); this only gives them their
// accessible form. It does not order the tree: the window's children are in
// reading order.

// Installs the accessible forms above, once per program, before the window
// is first read.
void InstallAccessibility();
