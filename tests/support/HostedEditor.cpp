#include "tests/support/HostedEditor.h"

#include "tests/support/MessageLoop.h"

namespace nimbra::test
{
juce::Rectangle<int> showAndCloseEditor (juce::AudioProcessor& plugin, int settleMs)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor { plugin.createEditorIfNeeded() };
    if (editor == nullptr)
        return {};

    editor->addToDesktop (0);
    editor->setVisible (true);
    runMessageLoopFor (settleMs);
    const auto shown = editor->getLocalBounds();

    // A hosted editor embeds the plug-in's window, and JUCE's X11 embedding answers a move or
    // resize of that window with a queued call holding a plain pointer into the editor: take the
    // window off screen and let such calls run before the editor goes.
    editor->setVisible (false);
    editor->removeFromDesktop();
    runMessageLoopFor (settleMs);
    editor.reset();
    runMessageLoopFor (settleMs);
    return shown;
}
} // namespace nimbra::test
