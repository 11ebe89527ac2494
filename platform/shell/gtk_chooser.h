// GTK pieces of the choosers that tests look at.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace shell_internal {

// A filter named label for ';'-separated patterns, matching names whatever the case of their letters.
GtkFileFilter* MakeFileFilter(const std::string& label, const std::string& patterns);

}  // namespace shell_internal
