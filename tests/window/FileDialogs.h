#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The framework's own file dialog on the virtual display, found on the desktop and
    operated as a user would. Call everything here on the message thread.

    Without a desktop dialog program (zenity or kdialog) the framework shows this
    dialog for the editor's save and load functions.
*/
namespace FileDialogs
{
    /** The file dialogs that are open on the desktop. */
    inline std::vector<juce::FileChooserDialogBox*> openDialogs()
    {
        std::vector<juce::FileChooserDialogBox*> dialogs;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
                if (dialog->isShowing())
                    dialogs.push_back (dialog);

        return dialogs;
    }

    template <typename ComponentType>
    ComponentType* findDescendant (juce::Component& parent, const std::function<bool (ComponentType&)>& matches = {})
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<ComponentType*> (child))
                if (! matches || matches (*found))
                    return found;

            if (auto* found = findDescendant<ComponentType> (*child, matches))
                return found;
        }

        return nullptr;
    }

    /** Types a file name into the dialog and presses its Save or Open button. */
    inline bool chooseFile (juce::FileChooserDialogBox& dialog, const juce::String& fileName)
    {
        auto* browser = findDescendant<juce::FileBrowserComponent> (dialog);

        if (browser == nullptr)
            return false;

        browser->setFileName (fileName);

        auto* confirm = findDescendant<juce::TextButton> (dialog, [browser] (juce::TextButton& button)
        {
            return button.getButtonText() == browser->getActionVerb();
        });

        if (confirm == nullptr)
            return false;

        confirm->triggerClick();
        return true;
    }

    /** Presses the dialog's Cancel button. */
    inline bool cancel (juce::FileChooserDialogBox& dialog)
    {
        auto* button = findDescendant<juce::TextButton> (dialog, [] (juce::TextButton& b) { return b.getButtonText() == "Cancel"; });

        if (button == nullptr)
            return false;

        button->triggerClick();
        return true;
    }
}
