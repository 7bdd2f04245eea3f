/*
 * Checks the editor that the fixture builds. It must be a fixed 600 by 400 window whose only child
 * is the browser view. Each createEditor call must return a new Editor on the same processor. No
 * page may be requested before the editor is showing on screen, and destroying the editor must
 * leave parameter values and the current preset name as they were.
 */
#include "EditorFixture.h"

class EditorComponent  : public EditorFixture {};

TEST_F (EditorComponent, IsAFixed600By400WindowFilledByTheBrowserView)
{
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 400);
    EXPECT_FALSE (editor->isResizable());

    auto* webView = access->webView();
    ASSERT_NE (webView, nullptr);
    ASSERT_EQ (editor->getNumChildComponents(), 1);
    EXPECT_EQ (editor->getChildComponent (0), webView);
    EXPECT_TRUE (webView->isVisible());
    EXPECT_EQ (webView->getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
}

TEST_F (EditorComponent, EveryRequestForAnEditorMakesANewOne)
{
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());

    ASSERT_NE (dynamic_cast<Editor*> (second.get()), nullptr);
    EXPECT_NE (second.get(), editor.get());
    EXPECT_EQ (&second->processor, &processor);
}

TEST_F (EditorComponent, RequestsNoPageUntilItIsShowing)
{
    EXPECT_FALSE (access->pageLoaded());

    // A parent that is not on the desktop: the editor is not showing.
    juce::Component parent;
    parent.setVisible (true);
    parent.addAndMakeVisible (*editor);

    EXPECT_FALSE (editor->isShowing());
    EXPECT_FALSE (access->pageLoaded());

    // Detaches the editor from this stack-local parent, so the parent does not still hold it when
    // the fixture later destroys the editor.
    parent.removeChildComponent (editor.get());
}

TEST_F (EditorComponent, ClosingTheEditorLeavesParametersAndPresetAlone)
{
    processor.apvts.getParameter ("SPEED_PARAM")->setValueNotifyingHost (0.5f);
    processor.presetManager.currentPresetName = "Kept";
    const auto speed = processor.apvts.getParameter ("SPEED_PARAM")->getValue();

    // The access helper reaches into the editor, so it is released first.
    access.reset();
    editor.reset();

    EXPECT_EQ (processor.apvts.getParameter ("SPEED_PARAM")->getValue(), speed);
    EXPECT_EQ (currentPreset(), "Kept");
}
