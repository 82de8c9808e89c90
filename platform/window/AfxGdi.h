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
    // Reads a picture file the user named (PictureFile.cpp) and fits it, keeping its
    // proportions, to the largest size within cxMax x cyMax, up or down: EXIF orientation
    // applied, the first frame only, transparency over the dialogs' background. While a
    // screen has more than one device pixel a pixel, the bitmap carries a double-size copy
    // made from the file's own pixels where it has more than the fitted size. FALSE, with
    // rReason saying why in a user's words ("the file is empty"), when it cannot be used:
    // nothing is attached then. Never blocks on a pipe or a device, and refuses a picture
    // of more than AFX_PICTURE_MAX_PIXELS pixels or a file of more than
    // AFX_PICTURE_MAX_FILE_BYTES before reading it.
    BOOL LoadPictureFile(LPCSTR lpszPath, int cxMax, int cyMax, std::string& rReason);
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
// Picture files (PictureFile.cpp)

// 16 megapixels (64 MiB at 4 bytes a pixel): a 12-megapixel camera picture fits, and the
// program's memory stays bounded whatever a file declares.
inline constexpr long long AFX_PICTURE_MAX_PIXELS = 16LL * 1024 * 1024;
inline constexpr long long AFX_PICTURE_MAX_FILE_BYTES = 100LL * 1024 * 1024;
// The file chooser's filter (CFileDialog) for the formats LoadPictureFile reads here.
std::string AfxPictureFileFilter();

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
