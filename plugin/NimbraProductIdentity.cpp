#include "plugin/NimbraProductIdentity.h"

#include "NimbraIdentity.h"

namespace nimbra
{
ql::ProductIdentity productIdentity()
{
    return { identity::productName,
             identity::vendorFolderName,
             identity::versionString,
             identity::serviceBaseUrl,
             {} };
}
} // namespace nimbra
