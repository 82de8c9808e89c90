#pragma once
// A tile of the puzzle: an owner-drawn button that paints the bitmap it was given and,
// while the puzzle is played, a raised edge around it.

#include "platform/window/Afx.h"

#include <atomic>

class CTileButton : public CButton {
public:
    CTileButton();
    ~CTileButton() override;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // Written by the solved display and Reset, each time followed by an invalidation;
    // the paint that reads it may run after a write from the worker's OnThreadEnd.
    std::atomic<BOOL> m_bRaised;

protected:
    DECLARE_MESSAGE_MAP()
};
