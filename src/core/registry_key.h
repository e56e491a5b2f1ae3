#pragma once
// Values of one registry key: numbers as raw little-endian bytes, texts as REG_SZ. Every value
// operation opens the key's path anew; any failure of a read gives the caller's default.
#include "core/heap_string.h"
#include "platform/registry.h"

#include <cstdint>

namespace core {

class RegistryKey {
public:
    static constexpr int32_t kMaxTextRead = 255;   // bytes read of a text value
    static constexpr int32_t kMaxTextWrite = 254;  // characters a written text may hold

    RegistryKey() = default;
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Accepts only the four predefined roots; anything else leaves the root as it was.
    bool setRoot(platform::RegistryRoot root);
    // Whether the key opens with full access under root (0: this key's own root).
    bool keyExists(HeapString path, platform::RegistryRoot root = 0);
    // Opens (or with create, creates) the key; on success the value operations use its path.
    // An empty path makes the path empty and succeeds.
    bool openKey(HeapString path, bool create);

    // The stored type of a value; 0 when the key or the value is missing.
    uint32_t valueType(HeapString name);
    // A value read into a 1-byte or a 4-byte buffer (zeroed first, so a shorter value reads as
    // its own bytes); the default on any failure, a value longer than the buffer included.
    uint8_t readByte(HeapString name, uint8_t defaultValue);
    int32_t readInt(HeapString name, int32_t defaultValue);
    // A REG_SZ or REG_EXPAND_SZ value of up to 255 bytes, cut at its first NUL; else the default.
    HeapString readString(HeapString name, HeapString defaultValue);
    // Store 1 or 4 bytes (little-endian) as REG_BINARY.
    bool writeByte(HeapString name, uint8_t value);
    bool writeInt(HeapString name, int32_t value);
    // Stores the text and its NUL as REG_SZ; a text of more than 254 characters is refused.
    bool writeString(HeapString name, HeapString text);

    int32_t lastError() const { return lastError_; }
    platform::RegistryRoot root() const { return root_; }
    const HeapString& path() const { return path_; }

private:
    bool readValue(const HeapString& name, void* buffer, uint32_t size);
    bool writeValue(const HeapString& name, uint32_t type, const void* data, uint32_t size);

    int32_t lastError_ = platform::kRegistrySuccess;
    platform::RegistryRoot root_ = platform::HKEY_CURRENT_USER;
    HeapString path_;
};

}  // namespace core
