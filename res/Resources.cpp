/*
 * Holds the program's two dialog layouts and its menu texts as constant tables, and hands them to
 * the window layer together with the paths of the embedded images. Each template points at its own
 * array of controls, so a control is changed in the array and the frame, caption and font in the
 * template. RegisterMosaiqResources passes on the same template objects that the two accessors
 * return, so a reader of the tables sees just what was registered. Image paths are built from the
 * shared picture table and naming functions, which keeps them in step with the files the build
 * generates.
 */
#include "res/Resources.h"

#include "res/PictureTable.h"
#include "res/Resource.h"

#include <iterator>
#include <string>

namespace {

// Shared by the controls that show from the start. The Cancel button takes plain WS_CHILD instead,
// which is what keeps it hidden.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// ---- Template 100: the About box.
const DLGITEMTEMPLATE_DESC kAboutItems[] = {
    {.pszClass = "static",
     .nId = IDC_STATIC,
     .pszText = "",
     .nImageId = IDR_MAINFRAME,
     .x = 11,
     .y = 17,
     .cx = 20,
     .cy = 20,
     .style = kChild | SS_ICON},
    {.pszClass = "static",
     .nId = IDC_STATIC,
     .pszText = "Mosaiq Version 1.0",
     .x = 40,
     .y = 10,
     .cx = 119,
     .cy = 8,
     .style = kChild | SS_NOPREFIX | WS_GROUP},
    {.pszClass = "static",
     .nId = IDC_STATIC,
     .pszText = "A puzzle that solves itself",
     .x = 40,
     .y = 25,
     .cx = 119,
     .cy = 8,
     .style = kChild | SS_LEFT | WS_GROUP},
    {.pszClass = "button",
     .nId = IDOK,
     .pszText = "OK",
     .x = 178,
     .y = 7,
     .cx = 50,
     .cy = 14,
     .style = kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
};

// Positions and sizes are in dialog units, which scale with the font named here, so another font
// or point size resizes the whole box. The OK button ends at 178 + 50 = 228, a margin of 7 inside
// the width of 235.
const DLGTEMPLATE_DESC kAboutBox = {
    .nId = IDD_ABOUTBOX,
    .pszCaption = "About Mosaiq",
    .x = 0,
    .y = 0,
    .cx = 235,
    .cy = 55,
    .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .exStyle = 0,
    .nPointSize = 8,
    .pszFaceName = "MS Sans Serif",
    .items = kAboutItems,
};

// ---- Template 102: the puzzle dialog. The order is the tab order.
const DLGITEMTEMPLATE_DESC kPuzzleItems[] = {
    {.pszClass = "button",
     .nId = IDOK,
     .pszText = "OK",
     .x = 7,
     .y = 102,
     .cx = 50,
     .cy = 14,
     .style = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {.pszClass = "button",
     .nId = IDC_SOLVE_PUZZLE,
     .pszText = "Solve Puzzle",
     .x = 7,
     .y = 122,
     .cx = 50,
     .cy = 14,
     .style = kChild | WS_TABSTOP | BS_PUSHBUTTON},
    {.pszClass = "button",
     .nId = IDC_RESET_PUZZLE,
     .pszText = "&Reset Puzzle",
     .x = 64,
     .y = 122,
     .cx = 50,
     .cy = 14,
     .style = kChild | WS_TABSTOP | BS_PUSHBUTTON,
     .exStyle = WS_EX_TRANSPARENT},
    {.pszClass = "combobox",
     .nId = IDC_PICTURE_LIST,
     .pszText = "",
     .x = 120,
     .y = 124,
     .cx = 193,
     .cy = 66,
     .style = kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL},
    // Never shown: Esc and the close box reach OnCancel through its id all the same.
    {.pszClass = "button",
     .nId = IDCANCEL,
     .pszText = "Cancel",
     .x = 7,
     .y = 7,
     .cx = 50,
     .cy = 14,
     .style = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {.pszClass = "button",
     .nId = IDC_AUTO_RUN,
     .pszText = "Auto-Run",
     .x = 267,
     .y = 112,
     .cx = 46,
     .cy = 10,
     .style = kChild | WS_TABSTOP | BS_AUTOCHECKBOX},
};

// The picture list runs from 124 to 124 + 66 = 190, past the height of 143, because a drop-down
// list's height counts its opened part.
const DLGTEMPLATE_DESC kPuzzleDialog = {
    .nId = IDD_PUZZLE_DIALOG,
    .pszCaption = "Vexa Development Team",
    .x = 0,
    .y = 0,
    .cx = 320,
    .cy = 143,
    .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .exStyle = WS_EX_APPWINDOW,
    .nPointSize = 8,
    .pszFaceName = "MS Sans Serif",
    .nWeight = FW_DONTCARE,
    .bItalic = FALSE,
    .nCharSet = DEFAULT_CHARSET,
    .items = kPuzzleItems,
};

// ---- String table.
struct StringEntry {
    UINT nId;
    const char* pszText;
};
// In menu texts an ampersand marks the access key, and a tab sets the shortcut apart from the
// label.
const StringEntry kStrings[] = {
    {IDS_ABOUTBOX, "&About Mosaiq..."},
    {IDS_HINT, "&Hint"},
    {IDS_OPEN_PICTURE, "&Open Picture...\tCtrl+O"},
    {IDS_SIZE, "&Size"},
    {IDS_FEWEST_MOVES, "&Fewest Moves"},
};

} // namespace

const DLGTEMPLATE_DESC& AboutBoxTemplate() {
    return kAboutBox;
}

const DLGTEMPLATE_DESC& PuzzleDialogTemplate() {
    return kPuzzleDialog;
}

void RegisterMosaiqResources() {
    AfxRegisterDialogTemplate(kAboutBox);
    AfxRegisterDialogTemplate(kPuzzleDialog);
    for (const StringEntry& entry : kStrings) {
        AfxRegisterString(entry.nId, entry.pszText);
    }
    // The generated files, embedded by the build under MOSAIQ_RESOURCE_PREFIX.
    const std::string prefix = MOSAIQ_RESOURCE_PREFIX "/";
    for (unsigned id : kPictureIds) {
        AfxRegisterBitmapFile(id, (prefix + PictureFileName(id)).c_str());
        AfxRegisterBitmapFile2x(id, (prefix + Picture2xFileName(id)).c_str());
    }
    // All sizes share one icon id and differ by the size argument: 16 goes with icon_128_16.png.
    for (int size : kIconSizes) {
        AfxRegisterIconFile(IDR_MAINFRAME, size, (prefix + IconFileName(size)).c_str());
    }
}
