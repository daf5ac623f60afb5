/*
 * Overrides only the discreteness answer and keeps everything else from the base.
 */
#include "plugin/SteppedAudioParameterInt.h"

namespace nimbra
{
bool SteppedAudioParameterInt::isDiscrete() const
{
    return true;
}
} // namespace nimbra
