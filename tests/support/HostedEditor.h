#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nimbra::test
{
// Puts a plug-in's editor on screen as a DAW's plug-in window does, lets it settle for the given
// time, and closes it again. Returns the editor's size on screen, or an empty rectangle when the
// plug-in gives no editor.
juce::Rectangle<int> showAndCloseEditor (juce::AudioProcessor& plugin, int settleMs);
} // namespace nimbra::test
