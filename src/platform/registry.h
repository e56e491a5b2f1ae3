#pragma once
// The registry: four predefined roots holding keys, addressed by backslash paths whose names are
// compared without regard to case, and typed values of raw bytes. HKEY_CURRENT_USER is kept in a
// text file of the user's config folder ("<config>/morvanth-valdrekon-iii/registry.txt"), read on
// first use and written again (atomically) after every change. HKEY_LOCAL_MACHINE is read-only
// and holds only the graphics interface version; the other two roots are empty and read-only.
// Every call takes one lock, so any thread may use it.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using RegistryRoot = uint32_t;
constexpr RegistryRoot HKEY_CLASSES_ROOT = 0x80000000u;
constexpr RegistryRoot HKEY_CURRENT_USER = 0x80000001u;
constexpr RegistryRoot HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr RegistryRoot HKEY_USERS = 0x80000003u;

// Value types.
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;

// Result codes, as the system numbers them.
constexpr int32_t kRegistrySuccess = 0;
constexpr int32_t kRegistryNotFound = 2;
constexpr int32_t kRegistryAccessDenied = 5;
constexpr int32_t kRegistryInvalidParameter = 87;  // bad root, path, name, type or a size limit
constexpr int32_t kRegistryMoreData = 234;
constexpr int32_t kRegistryIoFailed = 1016;  // the change holds in memory but the file was not written

// Limits of the stand-in; the file reader stops at the first line beyond them.
constexpr size_t kRegistryMaxNameLength = 255;      // a key name or a value name
constexpr size_t kRegistryMaxDepth = 32;            // names in a key path
constexpr size_t kRegistryMaxKeys = 4096;           // keys of HKEY_CURRENT_USER
constexpr size_t kRegistryMaxValuesPerKey = 1024;
constexpr uint32_t kRegistryMaxValueSize = 65536;   // bytes of one value
constexpr size_t kRegistryMaxFileSize = 4u << 20;   // bytes read of the file

enum class RegistryAccess { Read, Write };

bool isPredefinedRoot(RegistryRoot root);

// Opens an existing key (an empty path is the root itself): 0, 2 when it is missing, 5 when
// write access is asked of a read-only root, 87 for a bad root or path.
int32_t openRegistryKey(RegistryRoot root, std::string_view path, RegistryAccess access);

// Creates the key and every missing key above it; an existing key counts as success.
int32_t createRegistryKey(RegistryRoot root, std::string_view path);

// Reads a value of the key at path. type and size may be null. With data null only the type and
// the size (in *size) are answered. Otherwise *size is the buffer's size on entry and the value's
// size on return; a buffer smaller than the value gives 234 and copies nothing.
int32_t queryRegistryValue(RegistryRoot root, std::string_view path, std::string_view name, uint32_t* type,
                           void* data, uint32_t* size);

// Stores a value of type REG_SZ to REG_DWORD under an existing key.
int32_t setRegistryValue(RegistryRoot root, std::string_view path, std::string_view name, uint32_t type,
                         const void* data, uint32_t size);

// The file behind HKEY_CURRENT_USER in the current config folder. When the config folder
// changes (tests point it elsewhere), the next call reads the file of the new folder.
std::string registryFilePath();

}  // namespace platform
