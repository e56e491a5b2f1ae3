#pragma once
// Small file helpers: existence, delete, copy, one shared folder search and base names.
#include "platform/files.h"

namespace core {

bool fileExists(const char* path);
bool deleteFile(const char* path);
bool copyFile(const char* from, const char* to);  // an existing target is overwritten

// One shared search: findFirstFile starts it (replacing any earlier one) and returns the first
// matching bare file name, findNextFile the next; both null at the end. The names stay valid
// until the next search call.
const char* findFirstFile(const char* pattern);
const char* findNextFile();
void findClose();
const platform::FindData& lastFindData();

// The file name without folder and extension, and without folder; one shared buffer.
const char* baseNameNoExt(const char* path);
const char* fileNameOfPath(const char* path);

}  // namespace core
