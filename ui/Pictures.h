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
