#pragma once
// Graphics: CGdiObject, CBitmap, CDC, CPaintDC and the Win32 GDI and resource functions
// (Gdi.cpp). Part of Afx.h; include that.

#include "platform/window/AfxWnd.h"

// ---------------------------------------------------------------------------------
// Graphics objects

class CGdiObject {
public:
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject(); // deletes the object it holds

    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
};

class CBitmap : public CGdiObject {
public:
    CBitmap() = default;
    ~CBitmap() override;

    // A CBitmap for the handle that does not own it (kept by the layer until the bitmap is
    // deleted), or null.
    static CBitmap* FromHandle(HBITMAP hBitmap);

    BOOL LoadBitmap(UINT nIDResource);
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) const;
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

class CDC {
public:
    HDC m_hDC = nullptr;

    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC(); // deletes the DC it holds

    // A CDC for the handle that does not own it (kept by the layer until the DC is
    // deleted or released), or null.
    static CDC* FromHandle(HDC hDC);

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL Attach(HDC hDC);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* pDC); // a memory DC (pDC may be null)
    BOOL DeleteDC();

    // Returns the previously selected bitmap (null for none).
    CBitmap* SelectObject(CBitmap* pBitmap);
    HGDIOBJ SelectObject(HGDIOBJ hObject);
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                DWORD dwRop);
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
    BOOL DrawIcon(int x, int y, HICON hIcon);
};

// Begins painting a window in its WM_PAINT handler and ends it when destroyed. Outside
// WM_PAINT it paints nothing.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

protected:
    HWND m_hWnd = nullptr;
};

// ---------------------------------------------------------------------------------
// Win32 graphics and resource functions

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName);
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName);

HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
HDC CreateCompatibleDC(HDC hDC);
BOOL DeleteDC(HDC hDC);
HBITMAP CreateCompatibleBitmap(HDC hDC, int nWidth, int nHeight);
HGDIOBJ SelectObject(HDC hDC, HGDIOBJ hObject);
BOOL DeleteObject(HGDIOBJ hObject);
int GetObject(HGDIOBJ hObject, int nCount, void* lpObject);
BOOL BitBlt(HDC hdcDest, int x, int y, int nWidth, int nHeight, HDC hdcSrc, int xSrc, int ySrc,
            DWORD dwRop);
BOOL DrawEdge(HDC hDC, LPRECT lpRect, UINT nEdge, UINT nFlags);
BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon);

// ---------------------------------------------------------------------------------
// Embedded resource files

// The program's bitmaps and icon images are files embedded at build time; the program names
// them here before the first dialog opens, and LoadBitmap and LoadIcon find an id among the
// files named for it (none named: a null handle). pszPath is where the build embedded the
// file, e.g. "/pictures/photo.bmp"; an icon has one file for each image size, in pixels a
// side. Naming an id or an icon size again replaces its file; an icon already loaded keeps
// its images. Any thread; the text is copied.
void AfxRegisterBitmapFile(UINT nId, const char* pszPath);
// The same picture at twice its width and height, for screens with more than one device
// pixel a pixel: while such a screen is attached, a bitmap loaded by id carries it along, and
// what is copied from it and painted on such a screen comes from it (null or empty: none).
void AfxRegisterBitmapFile2x(UINT nId, const char* pszPath);
void AfxRegisterIconFile(UINT nId, int nSize, const char* pszPath);
