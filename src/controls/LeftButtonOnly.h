#pragma once

class QWidget;

// Lets only the left mouse button act on a widget: presses, releases and double clicks of the
// other buttons are taken away before the widget sees them, so that they neither select nor
// open anything. For an item view, pass its viewport, which receives the view's mouse events.
void AcceptLeftButtonOnly(QWidget* widget);
