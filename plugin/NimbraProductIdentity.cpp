/*
 * Fills the in-house layer's product identity from the build's identity constants and leaves the
 * shared data root empty.
 */
#include "plugin/NimbraProductIdentity.h"

#include "NimbraIdentity.h"

namespace nimbra
{
ql::ProductIdentity productIdentity()
{
    return { .productName = identity::productName,
             .makerFolderName = identity::vendorFolderName,
             .version = identity::versionString,
             .serviceBaseUrl = identity::serviceBaseUrl,
             .sharedDataRoot = {} };
}
} // namespace nimbra
