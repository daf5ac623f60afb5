#pragma once

// The editor's two picture sets. The per-user "Theme" setting stores dark as true.
enum class EditorTheme
{
    light,
    dark
};
