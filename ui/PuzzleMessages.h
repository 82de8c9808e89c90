#pragma once
// The dialog's own messages: the worker hands its window work for the dialog to the
// user-interface thread through them, one hand-over each.

#include "platform/window/Afx.h"

namespace puzzle_msg {

// The two halves of a solve's edges that run on the user-interface thread, each one step
// that no user action, expiry or start can come between.
inline constexpr UINT WM_SOLVE_BEGIN = WM_USER + 1;
inline constexpr UINT WM_SOLVE_END = WM_USER + 2;
// A tile's place in the client area (wParam the tile, lParam the CRect to fill), and one
// step of a slide (wParam the tile, lParam its new CRect) with its repaint: one hand-over
// each for a worker instead of two, since a slide makes a hundred of them a second.
inline constexpr UINT WM_TILE_PLACE = WM_USER + 3;
inline constexpr UINT WM_SLIDE_STEP = WM_USER + 4;
// The end of a move on the window's side (wParam the tile's number, lParam its new cell):
// the dialog repainted at once and the tile named after the cell, in one hand-over.
inline constexpr UINT WM_TILE_SETTLED = WM_USER + 5;

} // namespace puzzle_msg
