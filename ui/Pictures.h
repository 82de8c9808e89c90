#pragma once
// The built-in pictures, in the order of the picture list.

#include "platform/kernel/WinTypes.h"

struct PictureEntry {
    UINT nBitmapId;
    const char* pszCaption;
};

// Nine rows, closed by { 0, nullptr }; row i is entry i of the (unsorted) picture list.
extern const PictureEntry g_pictures[];
// Number of rows before the closing one.
int PictureCount();

#include <string>

// Pictures from the user's own files are fitted, keeping their proportions, to the largest
// size within this, and follow the nine in the list for the session.
inline constexpr int OWN_PICTURE_MAX_WIDTH = 640;
inline constexpr int OWN_PICTURE_MAX_HEIGHT = 480;

// The name a picture file is listed under: its last path component, with every byte that
// is not printable UTF-8 text shown as '?'.
std::string PictureFileDisplayName(const std::string& path);
// The path as printable text on one line: control characters, '\' and bytes that are not
// UTF-8 written as \xNN escapes, everything else as it is.
std::string PrintablePath(const std::string& path);
