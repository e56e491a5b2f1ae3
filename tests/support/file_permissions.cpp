/*
 * Clears two capability bits in the calling thread's effective set and later raises them from the
 * permitted set, which it leaves alone, so the destructor can undo the drop.
 */
#include "support/file_permissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace testsupport {
namespace {

// Capabilities 1 and 2 give the mask 6, which lies in the first 32-bit word; hence only data[0] is
// touched.
constexpr uint32_t kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool readCapabilities(__user_cap_header_struct& header, __user_cap_data_struct (&data)[2]) {
    header = {_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool setEffective(bool overridesOn) {
    __user_cap_header_struct header;
    __user_cap_data_struct data[2];
    if (!readCapabilities(header, data)) return false;
    if (overridesOn) data[0].effective |= data[0].permitted & kOverrides;
    else data[0].effective &= ~kOverrides;
    return syscall(SYS_capset, &header, data) == 0;
}

// A failed read counts as overriding, so active() then answers false.
bool overridesEffective() {
    __user_cap_header_struct header;
    __user_cap_data_struct data[2];
    return !readCapabilities(header, data) || (data[0].effective & kOverrides) != 0;
}

}  // namespace

ScopedPermissionChecks::ScopedPermissionChecks() {
    if (overridesEffective()) lowered_ = setEffective(false);
    active_ = !overridesEffective();
}

ScopedPermissionChecks::~ScopedPermissionChecks() {
    if (lowered_) setEffective(true);
}

}  // namespace testsupport
