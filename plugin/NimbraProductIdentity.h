#pragma once

#include "ql/core/ProductIdentity.h"

namespace nimbra
{
// Nimbra as the in-house layer sees it, built from the build's identity.
ql::ProductIdentity productIdentity();
} // namespace nimbra
