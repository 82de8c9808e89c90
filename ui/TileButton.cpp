/*
 * Paints a tile from its button bitmap, copied unscaled through a temporary memory device context,
 * with the edge chosen by m_bRaised at each paint.
 */
#include "ui/TileButton.h"

CTileButton::CTileButton() : m_bRaised(TRUE) {}

CTileButton::~CTileButton() = default;

BEGIN_MESSAGE_MAP(CTileButton, CButton)
END_MESSAGE_MAP()

void CTileButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const CRect rcItem(lpDrawItemStruct->rcItem);

    CDC* pWindowDC = GetDC();
    CDC memDC;
    memDC.CreateCompatibleDC(pWindowDC);

    HBITMAP hImage = GetBitmap();
    CBitmap* pOldBitmap = nullptr;
    if (hImage != nullptr) {
        pOldBitmap = memDC.SelectObject(CBitmap::FromHandle(hImage));
    }
    pDC->BitBlt(0, 0, rcItem.Width(), rcItem.Height(), &memDC, 0, 0, SRCCOPY);
    // The edge follows the copy, which would otherwise paint over it.
    if (m_bRaised) {
        CRect rcEdge(rcItem);
        pDC->DrawEdge(&rcEdge, EDGE_RAISED, BF_RECT);
    }
    // GDI lets a bitmap be selected into only one device context at a time, so the image is
    // released before memDC goes.
    if (pOldBitmap != nullptr) {
        memDC.SelectObject(pOldBitmap);
    }
    ReleaseDC(pWindowDC);
    memDC.DeleteDC();
}
