#pragma once
// The program's dialog templates, string table and embedded pictures and icon, handed to
// the window layer.

#include "platform/window/Afx.h"

// Registers templates 100 and 102, string 101 and the files of the pictures and the icon
// with the window layer; call once before the first dialog opens. Calling it again changes
// nothing.
void RegisterMosaiqResources();

// The tables themselves, for whoever needs to read them.
const DLGTEMPLATE_DESC& AboutBoxTemplate();
const DLGTEMPLATE_DESC& PuzzleDialogTemplate();
