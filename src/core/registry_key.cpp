/*
 * Reads and writes typed values below one registry key, held as a root and a path rather than an
 * open handle. openKey sets the path, and later reads and writes pass root and path to the
 * platform again. Integers are stored as binary bytes in a fixed order, and the platform's last
 * result is kept in lastError_.
 */
#include "core/registry_key.h"

#include <cstring>

namespace core {

RegistryKey::~RegistryKey() {
    path_.assignHeapString("");
    root_ = platform::HKEY_CURRENT_USER;
}

bool RegistryKey::setRoot(platform::RegistryRoot root) {
    if (!platform::isPredefinedRoot(root)) return false;
    root_ = root;
    return true;
}

// A zero root stands for the object's own root. The test opens with write access, so a key that
// refuses it is reported as absent. The current path stays unchanged.
bool RegistryKey::keyExists(HeapString path, platform::RegistryRoot root) {
    lastError_ = platform::openRegistryKey(root ? root : root_, path.c_str(), platform::RegistryAccess::Write);
    return lastError_ == platform::kRegistrySuccess;
}

bool RegistryKey::openKey(HeapString path, bool create) {
    // An empty path selects the root itself without asking the platform, so lastError_ keeps its
    // earlier value.
    if (path.empty()) {
        path_.assignHeapString("");
        return true;
    }
    lastError_ = create ? platform::createRegistryKey(root_, path.c_str())
                        : platform::openRegistryKey(root_, path.c_str(), platform::RegistryAccess::Write);
    if (lastError_ != platform::kRegistrySuccess) return false;
    // The path is replaced after success only; a failed open leaves the previous key selected.
    path_ = std::move(path);
    return true;
}

uint32_t RegistryKey::valueType(HeapString name) {
    uint32_t type = 0;
    lastError_ = platform::queryRegistryValue(root_, path_.c_str(), name.c_str(), &type, nullptr, nullptr);
    return lastError_ == platform::kRegistrySuccess ? type : 0;
}

bool RegistryKey::readValue(const HeapString& name, void* buffer, uint32_t size) {
    // Clearing first means a value shorter than the buffer reads as if padded with zeros.
    std::memset(buffer, 0, size);
    uint32_t got = size;
    lastError_ = platform::queryRegistryValue(root_, path_.c_str(), name.c_str(), nullptr, buffer, &got);
    return lastError_ == platform::kRegistrySuccess;
}

uint8_t RegistryKey::readByte(HeapString name, uint8_t defaultValue) {
    uint8_t value = 0;
    return readValue(name, &value, 1) ? value : defaultValue;
}

int32_t RegistryKey::readInt(HeapString name, int32_t defaultValue) {
    uint8_t bytes[4];
    if (!readValue(name, bytes, 4)) return defaultValue;
    // The lowest byte comes first, independent of the processor: bytes 44, 1, 0, 0 give 44 + 256 =
    // 300. A two-byte value 1, 2 gives 513.
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

HeapString RegistryKey::readString(HeapString name, HeapString defaultValue) {
    const uint32_t type = valueType(name);
    if (type != platform::REG_SZ && type != platform::REG_EXPAND_SZ) return defaultValue;
    char text[kMaxTextRead + 1] = {};  // the last byte stays the terminator
    if (!readValue(name, text, kMaxTextRead)) return defaultValue;
    return HeapString(text);
}

bool RegistryKey::writeValue(const HeapString& name, uint32_t type, const void* data, uint32_t size) {
    lastError_ = platform::setRegistryValue(root_, path_.c_str(), name.c_str(), type, data, size);
    return lastError_ == platform::kRegistrySuccess;
}

bool RegistryKey::writeByte(HeapString name, uint8_t value) {
    return writeValue(name, platform::REG_BINARY, &value, 1);
}

bool RegistryKey::writeInt(HeapString name, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    return writeValue(name, platform::REG_BINARY, bytes, 4);
}

bool RegistryKey::writeString(HeapString name, HeapString text) {
    if (text.length() > kMaxTextWrite) return false;
    // The size includes the terminating zero, so "abc" is stored as 4 bytes.
    return writeValue(name, platform::REG_SZ, text.c_str(), static_cast<uint32_t>(text.length() + 1));
}

}  // namespace core
