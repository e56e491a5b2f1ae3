#pragma once
// Binding the rows of Army.cfg and Building.cfg to their type records through the side packs:
// each "Assets\Sides\*.en" description names the types of its archive by "id" with a "name".
namespace rules {

using RecordLoader = bool (*)(int row, const char* codeText, const char* archiveName);
using RowCodeText = const char* (*)(int row);
using RowNameSetter = void (*)(int row, const char* name);

// For each child named `element` of each pack's "Side" element: the row whose code text equals
// its "id" gets its record from the pack's archive, then from "PatchData.xcr" (the later
// successful load wins), its code registered in the sprite category and the pack's "name".
// A record that neither archive holds ends the binding. Returns the number of rows bound.
int bindSidePacks(const char* element, int rows, int spriteCategory, RowCodeText codeText, RecordLoader load,
                  RowNameSetter setName);

}  // namespace rules
