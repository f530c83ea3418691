#pragma once

// Makes every clickable picture and label reachable by assistive technology: a picture
// button is a button, a label or picture that opens a web address is a link; each has its
// accessible name (its text when none is set) and a "press" action that does what a press
// from the keyboard does. The press action returns at once: the press itself runs on the
// event loop, so that a modal window it opens never blocks the assistive technology. The
// hover overlay is left out of its window's children. Safe to call more than once.
void InstallImageAccessibility();

class QWidget;
// Marks a window that holds a hover overlay, before any of its children exist: assistive
// technology sees it as a window whose children leave the overlay out.
void MarkOverlayWindow(QWidget& window);
