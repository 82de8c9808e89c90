#pragma once
// The program's dialog templates and string table, handed to the window layer.

#include "platform/window/Afx.h"

// Registers templates 100 and 102 and string 101 with the window layer; call once before
// the first dialog opens. Calling it again changes nothing.
void RegisterMosaiqResources();

// The tables themselves, for whoever needs to read them.
const DLGTEMPLATE_DESC& AboutBoxTemplate();
const DLGTEMPLATE_DESC& PuzzleDialogTemplate();
