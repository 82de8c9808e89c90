#pragma once
// A fixed-size dialog as a Wayland top-level. There the compositor places the window, a
// title bar may offer Maximize whatever the window asks for, and a surface that has
// taken the maximized state must have exactly the size the compositor gives it. Every
// function here does nothing (and gives false) on any other platform.

#include <QSize>

class QWidget;

namespace afx {

// True when the toolkit runs on a Wayland compositor natively.
bool OnWayland();

// Makes a top-level dialog that keeps its fixed size survive a maximize or fullscreen
// request, whoever makes it (a title-bar button, the toolkit, a test): the fixed size is
// let go just long enough to take the state the compositor configures, the window then
// asks to be restored as soon as the compositor has its frame of that state, and takes
// its fixed size back when the compositor has restored it, however long either takes.
// Call once, before the window is first shown.
void KeepFixedSizeOnWayland(QWidget* topLevel);

// Gives a top-level dialog the fixed client size `size` on Wayland, where the program
// cannot place its window: when the window grows while it is shown (and not minimised), it
// is shown anew, so that the compositor places it whole on the output as it places a new
// window. While a
// maximize request is being undone, the size is kept for the moment the window is
// restored. False, with nothing done, off Wayland.
bool ResizeWaylandTopLevel(QWidget* topLevel, QSize size);

// True while a top-level grown by ResizeWaylandTopLevel waits to be shown anew.
bool WaitingToMapAnew(QWidget* topLevel);

} // namespace afx
