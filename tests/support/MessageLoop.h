#pragma once

namespace nimbra::test
{
// Delivers the message thread's pending messages for a while, as a host's event loop would:
// parameter changes made on other threads, asynchronous slider notifications, button clicks
// and text editor keys all arrive this way.
void runMessageLoopFor (int milliseconds);
} // namespace nimbra::test
