// Some tests put a window on screen: the knob tests, so that the entry field can take the
// keyboard focus as it does in a host, and the host tests, to open a plug-in's editor. On a
// bare Xvfb (no window manager) the framework asks for a window-manager property whose atom
// does not exist yet; a JUCE application installs a forgiving X error handler for exactly such
// replies, but a test program is no application, so Xlib's default handler would end the
// process. This one ignores the error instead. The framework offers no way to install it,
// hence the direct call.
#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

namespace nimbra::test
{
void installX11ErrorTolerance()
{
    XSetErrorHandler (ignoreXError);
}
} // namespace nimbra::test
