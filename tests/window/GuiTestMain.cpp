#include "GuiTestApplication.h"

START_JUCE_APPLICATION (GuiTestApplication)
