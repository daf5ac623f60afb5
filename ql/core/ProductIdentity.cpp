/*
 * Builds the per-user and shared product folders by appending the maker and product names to a
 * root, giving an empty file whenever the root is empty.
 */
#include "ql/core/ProductIdentity.h"

namespace ql
{
namespace
{
    juce::File productFolderIn (const juce::File& root, const ProductIdentity& identity)
    {
        // An empty root gives an empty result, which callers test for.
        if (root == juce::File())
            return {};
        return root.getChildFile (identity.makerFolderName).getChildFile (identity.productName);
    }
} // namespace

juce::File ProductIdentity::userDataFolder() const
{
    return productFolderIn (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory), *this);
}

juce::File ProductIdentity::sharedDataFolder() const
{
    const auto root = sharedDataRoot != juce::File()
                          ? sharedDataRoot
                          : juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
    return productFolderIn (root, *this);
}
} // namespace ql
