// The framework's core module for the string cost benchmark, compiled from whichever module tree
// the program is built against (found as a system folder, so its own warnings stay out).
#include <juce_core/juce_core.cpp>
